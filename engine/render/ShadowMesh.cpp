#include "engine/render/ShadowMesh.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

#include "engine/render/Mesh.h"
#include "engine/render/RenderBanner.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"

namespace {

CVector3 PositionOf(const MeshVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

CVector3 Scaled(const CVector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

std::array<uint32_t, 3> Bits(const MeshVertex& v) {
    std::array<uint32_t, 3> bits;
    std::memcpy(bits.data(), v.position, sizeof bits);
    return bits;
}

// Faces whose every index names a vertex of the source array.
uint32_t UsableFaces(CMesh* mesh) {
    if (!mesh || !mesh->GetVertices() || !mesh->GetIndices()) return 0;
    const MeshData* data = mesh->GetMeshData();
    uint32_t faces = uint32_t(std::min<size_t>(mesh->GetFaceCount(), data->indices.size() / 3));
    for (uint32_t i = 0; i < faces * 3; ++i)
        if (data->indices[i] >= data->vertices.size()) return 0;
    return faces;
}

}  // namespace

// An edge by the bits of its end points, lower end first, and whether it runs from the lower.
struct CShadowMesh::EdgeKey {
    std::array<uint32_t, 6> ends;
    bool forward;
    uint32_t edge;
};

CShadowMesh::CShadowMesh(CY3DVisualContext* context, CMesh* mesh) : m_mesh(mesh), m_context(context) {
    DebugPrint("    ○ CreateShadowMesh / ID [0x%08X]", RenderObjectId(this));
    uint32_t faces = UsableFaces(mesh);
    if (faces == 0) return;
    m_vertices.resize(size_t(faces) * 36);
    m_edges.resize(size_t(faces) * 6);
    m_normals.resize(faces);
    const MeshVertex* v = mesh->GetVertices();
    const uint16_t* index = mesh->GetIndices();
    for (uint32_t f = 0; f < faces; ++f) {
        CVector3 v0 = PositionOf(v[index[f * 3]]);
        CVector3 v1 = PositionOf(v[index[f * 3 + 1]]);
        CVector3 v2 = PositionOf(v[index[f * 3 + 2]]);
        m_normals[f].Cross(v2 - v1, v1 - v0);
    }
}

CShadowMesh::~CShadowMesh() { DebugPrint("    ● ReleaseShadowMesh / ID [0x%08X]", RenderObjectId(this)); }

bool CShadowMesh::Build(const CVector3& light) {
    if (!m_mesh) return false;
    m_vertexCount = 0;
    size_t edgeCount = 0;
    const uint16_t* index = m_mesh->GetIndices();
    for (size_t f = 0; f < m_normals.size(); ++f) {
        if (!(m_normals[f].Dot(light) >= 0.0f)) continue;  // lit faces only; a product that is not a number lights none
        uint16_t a = index[f * 3], b = index[f * 3 + 1], c = index[f * 3 + 2];
        uint16_t pairs[6] = {a, b, b, c, c, a};
        for (uint16_t i : pairs) m_edges[edgeCount++] = i;
    }
    const MeshVertex* v = m_mesh->GetVertices();
    if (m_context && m_context->IsQuickDrawing()) edgeCount = DropSharedEdges(edgeCount);
    CVector3 away = Scaled(light, 20.0f);
    for (size_t e = 0; e < edgeCount; e += 2) {
        CVector3 a = PositionOf(v[m_edges[e]]);
        CVector3 b = PositionOf(v[m_edges[e + 1]]);
        CVector3 quad[6] = {a, b, a - away, b, b - away, a - away};
        for (const CVector3& p : quad) m_vertices[m_vertexCount++] = Scaled(p, 0.98f);
    }
    return true;
}

// An edge of two lit faces is stretched twice, once each way: its quads add one and take one
// from the stencil count of the same pixels, so leaving both out gives the same count for far
// less filling. Edges are matched by their end points' bits, shared vertices or not.
size_t CShadowMesh::DropSharedEdges(size_t edgeCount) {
    const MeshVertex* v = m_mesh->GetVertices();
    m_keys.clear();
    for (size_t e = 0; e < edgeCount; e += 2) {
        const std::array<uint32_t, 3> a = Bits(v[m_edges[e]]), b = Bits(v[m_edges[e + 1]]);
        const bool forward = a < b;
        const std::array<uint32_t, 3>& low = forward ? a : b;
        const std::array<uint32_t, 3>& high = forward ? b : a;
        m_keys.push_back({{low[0], low[1], low[2], high[0], high[1], high[2]}, forward, uint32_t(e)});
    }
    std::sort(m_keys.begin(), m_keys.end(), [](const EdgeKey& x, const EdgeKey& y) {
        return std::tie(x.ends, x.forward, x.edge) < std::tie(y.ends, y.forward, y.edge);
    });
    m_dropped.assign(edgeCount / 2, 0);
    for (size_t first = 0; first < m_keys.size();) {
        size_t end = first, split = first;
        while (end < m_keys.size() && m_keys[end].ends == m_keys[first].ends) {
            if (!m_keys[end].forward) ++split;
            ++end;
        }
        // [first, split) run backward, [split, end) forward: pair them off.
        const size_t pairs = std::min(split - first, end - split);
        for (size_t k = 0; k < pairs; ++k) {
            m_dropped[m_keys[first + k].edge / 2] = 1;
            m_dropped[m_keys[split + k].edge / 2] = 1;
        }
        first = end;
    }
    size_t kept = 0;
    for (size_t e = 0; e < edgeCount; e += 2) {
        if (m_dropped[e / 2]) continue;
        m_edges[kept++] = m_edges[e];
        m_edges[kept++] = m_edges[e + 1];
    }
    return kept;
}

bool CShadowMesh::Draw(const CMatrix& world) {
    gfx::Device* device = m_context ? m_context->GetDevice() : nullptr;
    if (m_vertexCount == 0 || !device) return true;
    m_context->SetTransform(gfx::D3DTS_WORLD, world);
    m_context->SetFVF(gfx::D3DFVF_XYZ);
    m_context->AddShadowVolume(m_vertices.data(), m_vertexCount, world);
    device->DrawPrimitiveUP(gfx::D3DPT_TRIANGLELIST, m_vertexCount / 3, m_vertices.data(), sizeof(CVector3));
    return true;
}

/*
 * Turns a mesh whose faces index positions and normals separately into buffers where one index
 * picks a whole vertex. The loader first splits the positions whose corners disagree about the
 * normal, then derives the vertex format from the arrays that are filled and packs them at that
 * format's offsets. Copies go after the original vertices, so the original indices stay valid, and
 * the skin is built from the split mesh so that its bones reach the copies too.
 */
#include "platform/d3dx/XMeshLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/VertexLayout.h"

namespace d3dx {

namespace {

// Marks a position that no face corner has reached yet.
constexpr uint32_t kNoNormal = 0xFFFFFFFFu;

// Clamps before scaling, so 1.5 gives 255; 0.5 scales to 127.5 and rounds to 128.
uint32_t ColourByte(float value) { return uint32_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

// A colour as a D3DCOLOR (0xAARRGGBB).
uint32_t PackColour(const gfx::D3DCOLORVALUE& c) {
    return ColourByte(c.a) << 24 | ColourByte(c.r) << 16 | ColourByte(c.g) << 8 | ColourByte(c.b);
}

template <typename T>
void Put(uint8_t* vertex, int offset, const T& value) {
    // A negative offset means the layout has no such element, and nothing is written.
    if (offset >= 0) std::memcpy(vertex + offset, &value, sizeof value);
}

uint32_t FvfOf(const XMesh& mesh) {
    uint32_t fvf = gfx::D3DFVF_XYZ;
    if (!mesh.normals.empty()) fvf |= gfx::D3DFVF_NORMAL;
    if (!mesh.vertexColours.empty()) fvf |= gfx::D3DFVF_DIFFUSE;
    if (!mesh.texCoords.empty()) fvf |= gfx::D3DFVF_TEX1;
    return fvf;
}

}  // namespace

XMesh SplitVerticesByNormal(const XMesh& source) {
    XMesh out = source;
    if (source.normals.empty() || source.normalTriangles.size() != source.triangles.size()) return out;
    const size_t positions = source.positions.size();
    std::vector<uint32_t> normalOf(positions, kNoNormal);
    std::vector<std::vector<uint32_t>> copiesOf(positions);
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> copyIndex;
    // From here normals are indexed by vertex; a position no face uses keeps the zero normal.
    out.normals.assign(positions, Vector3{0, 0, 0});
    for (size_t t = 0; t < source.triangles.size(); ++t) {
        for (int c = 0; c < 3; ++c) {
            uint32_t p = source.triangles[t][c];
            uint32_t n = source.normalTriangles[t][c];
            if (normalOf[p] == kNoNormal) {
                normalOf[p] = n;
                out.normals[p] = source.normals[n];
            }
            if (normalOf[p] == n) continue;
            // With 8 positions, let position 5 meet normals 2, 7 and 7: the first corner keeps
            // index 5, the second adds vertex 8, and the third finds the pair (5, 7) and reuses 8.
            // The new index is the current end of the positions, so the push below must follow at
            // once.
            auto [it, fresh] = copyIndex.emplace(std::make_pair(p, n), uint32_t(out.positions.size()));
            if (fresh) {
                out.positions.push_back(source.positions[p]);
                out.normals.push_back(source.normals[n]);
                if (!source.texCoords.empty()) out.texCoords.push_back(source.texCoords[p]);
                if (!source.vertexColours.empty()) out.vertexColours.push_back(source.vertexColours[p]);
                copiesOf[p].push_back(it->second);
            }
            out.triangles[t][c] = it->second;
        }
    }
    out.normalTriangles = out.triangles;
    for (XSkinWeights& bone : out.skinWeights) {
        // Counted before the loop, which appends to these same lists; the added entries must not
        // be visited.
        size_t count = std::min(bone.vertices.size(), bone.weights.size());
        for (size_t i = 0; i < count; ++i) {
            const uint32_t v = bone.vertices[i];
            const float weight = bone.weights[i];
            if (v >= positions) continue;
            for (uint32_t copy : copiesOf[v]) {
                bone.vertices.push_back(copy);
                bone.weights.push_back(weight);
            }
        }
    }
    return out;
}

bool LoadSkinMeshFromX(const XMesh& source, uint32_t options, LoadedXMesh* out) {
    *out = LoadedXMesh();
    if (source.triangles.empty() || source.positions.empty()) return false;
    XMesh split = SplitVerticesByNormal(source);
    const uint32_t fvf = FvfOf(split);
    std::unique_ptr<Mesh> mesh = Mesh::Create(uint32_t(split.triangles.size()), uint32_t(split.positions.size()), options, fvf);
    if (!mesh) return false;
    const gfx::VertexLayout layout = gfx::LayoutFromFvf(fvf);
    uint8_t* vertices = mesh->LockVertexBuffer();
    for (size_t i = 0; i < split.positions.size(); ++i) {
        uint8_t* v = vertices + i * layout.stride;
        Put(v, layout.positionOffset, split.positions[i]);
        if (!split.normals.empty()) Put(v, layout.normalOffset, split.normals[i]);
        if (!split.vertexColours.empty()) Put(v, layout.diffuseOffset, PackColour(split.vertexColours[i]));
        if (!split.texCoords.empty()) Put(v, layout.texOffset[0], split.texCoords[i]);
    }
    uint16_t* indices = mesh->LockIndexBuffer();
    uint32_t* attributes = mesh->LockAttributeBuffer();
    for (size_t t = 0; t < split.triangles.size(); ++t) {
        for (int c = 0; c < 3; ++c) indices[t * 3 + size_t(c)] = uint16_t(split.triangles[t][c]);
        // Faces beyond the end of the material list use material 0, which the fallback below makes
        // sure exists.
        attributes[t] = t < split.triangleMaterials.size() ? split.triangleMaterials[t] : 0;
    }
    out->materials = split.materials;
    if (out->materials.empty()) out->materials.emplace_back();
    out->skin = std::make_shared<SkinInfo>(split);
    out->mesh = std::move(mesh);
    return true;
}

}  // namespace d3dx

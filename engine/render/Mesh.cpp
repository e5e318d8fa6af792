/*
 * Builds a mesh's geometry and keeps it in two forms: arrays in system memory, and device buffers
 * that UpdateBuffer makes from them. For a source mesh, LoadMaterials comes first, then
 * GenerateMesh, which finds materials by their position in the list, then BuildFromMesh, which
 * needs the vertex and index counts already set and ends in UpdateBuffer. Code that changes the
 * arrays must call UpdateBuffer before the change shows on the device. Coarser or finer versions
 * hang in a linked chain in ascending key order, each link holding one reference to the next mesh.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/render/DxConvert.h"
#include "engine/render/Material.h"
#include "engine/render/ModelCache.h"
#include "engine/render/RenderBanner.h"
#include "engine/render/ShaderMgr.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/VertexShader.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/d3dx/Mesh.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/VertexBuffer.h"

using namespace gfx;

namespace {

// Takes the pointer by reference, so the field itself becomes null and a second call does nothing.
template <typename T>
void ReleaseAndClear(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Writes the value's bytes and moves the cursor past them, so the order of Put calls is the vertex
// layout.
template <typename T>
void Put(uint8_t*& out, const T& value) {
    std::memcpy(out, &value, sizeof value);
    out += sizeof value;
}

}  // namespace

CMesh::CMesh(CY3DVisualContext* context) : m_context(context) {
    DebugPrint("    ○ CreateMesh / ID [0x%08X]", RenderObjectId(this));
}

CMesh::~CMesh() {
    DebugPrint("    ● ReleaseMesh / ID [0x%08X]", RenderObjectId(this));
    // If this was the last reference to the next level, that level's destructor releases the one
    // after it, and so on down the chain.
    ReleaseAndClear(m_nextLod);
    ReleaseBuffers();
    ReleaseAndClear(m_data);
    ReleaseAndClear(m_shader);
    m_materials.ReleaseAllAndUnlink();
}

void CMesh::SetName(const char* name) {
    std::memset(m_name, 0, sizeof m_name);
    // Stops one byte short of the array, so a long name is cut and still ends in zero.
    std::memcpy(m_name, name, strnlen(name, sizeof m_name - 1));
}

// Adds up the bytes of all streams of a vertex: BASIC_VERTEX with MORPH_VERTEX gives 44 + 24 = 68.
// MainStride gives 44 for the same kinds, because morph and bump data live in buffers of their
// own.
uint32_t CMesh::VertexSizeOf(uint32_t kinds) {
    uint32_t size = 0;
    if (kinds & BASIC_VERTEX) size += 44;
    if (kinds & BONE_VERTEX) size += 60;
    if (kinds & MORPH_VERTEX) size += 24;
    if (kinds & BUMP_VERTEX) size += 36;
    if (kinds & FIELD_VERTEX) size += 32;
    return size;
}

// Picks one layout, with basic before bone before field. FillMainBuffer chooses the fields it
// writes in the same order, and the two must agree because this stride sets the buffer's size.
// With 0, UpdateBuffer makes no main buffer.
uint32_t CMesh::MainStride(uint32_t kinds) {
    if (kinds & BASIC_VERTEX) return 44;
    if (kinds & BONE_VERTEX) return 60;
    if (kinds & FIELD_VERTEX) return 32;
    return 0;
}

void CMesh::SetVertexKinds(uint32_t kinds) {
    m_kinds = kinds;
    m_vertexSize = VertexSizeOf(kinds);
}

MeshData* CMesh::Data() {
    if (!m_data) m_data = new MeshData();
    return m_data;
}

// Replaces the arrays and takes the counts from them. Device buffers, shader and bounds stay as
// they were until UpdateBuffer runs.
void CMesh::SetVertices(std::vector<MeshVertex> vertices, std::vector<uint16_t> indices) {
    MeshData* data = Data();
    data->vertices = std::move(vertices);
    data->indices = std::move(indices);
    m_vertexCount = uint32_t(data->vertices.size());
    m_indexCount = uint32_t(data->indices.size());
}

// The list takes over the caller's reference, and the destructor lets it go.
void CMesh::AddMaterial(CMaterial* material) { m_materials.AddTail(material); }

void CMesh::SetBounds(float radius, const CVector3& center, const CVector3& boxMin, const CVector3& boxMax) {
    m_radius = radius;
    m_center = center;
    m_boxMin = boxMin;
    m_boxMax = boxMax;
}

void CMesh::SetCollision(std::vector<CVector3> vertices, std::vector<uint16_t> faces) {
    // A new object is made instead of changing the old one, so whoever still shares the earlier
    // collision data keeps it intact.
    m_collision = std::make_shared<const MeshCollision>(MeshCollision{std::move(vertices), std::move(faces)});
}

CMaterial* CMesh::GetFirstMaterial() const { return static_cast<CMaterial*>(m_materials.GetHead()); }

// Indices take 2 bytes each. 100 vertices of 44 bytes and 300 indices give 4400 + 600 + 252 =
// 5252.
uint32_t CMesh::GetMemorySize() const { return m_vertexCount * m_vertexSize + m_indexCount * 2 + 252; }

void CMesh::ReleaseBuffers() {
    ReleaseAndClear(m_mainBuffer);
    ReleaseAndClear(m_morphBuffer);
    ReleaseAndClear(m_bumpBuffer);
    ReleaseAndClear(m_indexBuffer);
}

// ---- Building

bool CMesh::GenerateMesh(const d3dx::Mesh* source, const d3dx::SkinInfo*, std::unique_ptr<d3dx::Mesh>* out) {
    const char* failure = CY3DVisualContext::GetD3DErrorText(D3DERR_INVALIDCALL);
    m_kinds = BASIC_VERTEX;
    // A null source gives a null clone and so ends in the same error path as a failed clone.
    std::unique_ptr<d3dx::Mesh> clone = source ? source->CloneMeshFVF(source->GetOptions(), kBasicFvf) : nullptr;
    if (!clone) {
        DebugPrint("CMesh::GenerateMesh CloneMeshFVF エラー(%s)", failure);
        return false;
    }
    *out = clone->OptimizeAttributeSort();
    if (!*out) {
        DebugPrint("CMesh::GenerateMesh Optimize エラー(%s)", failure);
        return false;
    }
    // The first call only returns the number of ranges, to size the table; the second fills it.
    std::vector<d3dx::AttributeRange> table((*out)->GetAttributeTable(nullptr, 0));
    (*out)->GetAttributeTable(table.data(), uint32_t(table.size()));
    for (const d3dx::AttributeRange& range : table) {
        // A range whose attribute has no material is not drawn.
        CRefObject* material = range.attribId < 0x7FFFFFFFu ? m_materials.GetAt(int32_t(range.attribId)) : nullptr;
        // A face has three indices, so a range of 20 faces starting at face 10 gets start index 30
        // and primitive count 20.
        if (material) static_cast<CMaterial*>(material)->SetSubset(range.faceStart * 3, range.faceCount);
    }
    // Unused materials go only after every range has been handled, since attribute ids are
    // positions in this list and an earlier removal would shift them.
    for (CRefObject* o = m_materials.GetHead(); o;) {
        CMaterial* material = static_cast<CMaterial*>(o);
        // The next pointer is read first, because the material may be unlinked and destroyed
        // below.
        o = o->GetNext();
        if (material->GetPrimitiveCount() == 0) {
            m_materials.Erase(material);
            // Erase only unlinks the material; the reference the list held is given up here.
            material->Release();
        }
    }
    return true;
}

void CMesh::LoadMaterials(uint32_t count, const XMaterial* materials, const char* directory) {
    for (uint32_t i = 0; i < count; ++i) {
        CMaterial* material = new CMaterial(m_context);
        // Appended whether or not its texture loads, so that position i in the list stays material
        // i of the source.
        m_materials.AddTail(material);
        D3DMATERIAL9 colours = *materials[i].material;
        // Ambient follows diffuse, whatever ambient colour the source material carried.
        colours.Ambient = colours.Diffuse;
        material->SetMaterial(colours);
        const char* file = materials[i].textureFileName;
        TextureMgr* textures = m_context ? m_context->GetTextureMgr() : nullptr;
        if (!file || !textures) {
            material->SetTexture(0, nullptr, 0);
            continue;
        }
        // A name that names nothing or climbs above the program folder is not opened: the stage
        // stays empty.
        std::string path;
        if (!CModelCache::TexturePath(directory ? directory : "", file, path)) continue;
        CTexture* texture = textures->CreateTexture(path.c_str(), true, false);
        if (texture && texture->IsCreated()) material->SetTexture(0, texture, 1);
        // SetTexture took a reference of its own, so the one from CreateTexture is dropped. A
        // texture that was not created leaves the stage empty.
        if (texture) texture->Release();
    }
}

// Copies a source mesh into the arrays, sized by this mesh's own counts, so those must be set
// first. Vertices of a format other than the two handled below stay zero, though the indices are
// still copied.
bool CMesh::BuildFromMesh(d3dx::Mesh* mesh) {
    MeshData* data = Data();
    data->vertices.assign(m_vertexCount, MeshVertex{});
    data->boneWeights.clear();
    data->indices.assign(m_indexCount, 0);
    // Counts the caller set beyond what the source holds are left zero.
    uint32_t indices = std::min(m_indexCount, mesh->GetNumFaces() * 3);
    std::copy_n(mesh->LockIndexBuffer(), indices, data->indices.begin());
    uint32_t vertices = std::min(m_vertexCount, mesh->GetNumVertices());
    const uint8_t* source = mesh->LockVertexBuffer();
    if (mesh->GetFVF() == kBasicFvf) {
        // The basic format has the same 44-byte layout as MeshVertex, so the block is copied
        // whole.
        if (vertices) std::memcpy(data->vertices.data(), source, size_t(vertices) * sizeof(MeshVertex));
    } else if (mesh->GetFVF() == kBoneFvf) {
        data->boneWeights.assign(m_vertexCount, BoneWeight{});
        for (uint32_t i = 0; i < vertices; ++i) {
            // A source bone vertex has 56 bytes: position 12, two weights and the bone indices 12,
            // normal 12, then colour and two texture coordinate pairs 20. The weights go to a
            // separate array and the rest to MeshVertex.
            const uint8_t* v = source + size_t(i) * 56;
            MeshVertex& out = data->vertices[i];
            BoneWeight& weight = data->boneWeights[i];
            std::memcpy(out.position, v, 12);
            std::memcpy(&weight, v + 12, 12);
            std::memcpy(out.normal, v + 24, 12);
            std::memcpy(&out.diffuse, v + 36, 20);
        }
    }
    return UpdateBuffer();
}

// Changes this level and those after it. Each level has its own shader key, so each needs its
// shader rebuilt.
void CMesh::SetFog(bool on) {
    for (CMesh* mesh = this; mesh; mesh = mesh->m_nextLod) {
        mesh->m_key.fog = on ? 1 : 0;
        mesh->RebuildShader();
    }
}

// Must run after a change to m_key or m_kinds, since the shader is built from them. Without a
// shader manager the mesh is left with no shader.
void CMesh::RebuildShader() {
    ReleaseAndClear(m_shader);
    ShaderMgr* shaders = m_context ? m_context->GetShaderMgr() : nullptr;
    if (!shaders) return;
    m_shader = shaders->CreateShader();
    if (m_kinds & FIELD_VERTEX) m_shader->BuildSimple(&m_key);
    else m_shader->Build(&m_key);
}

// On success the buffer is left locked and the caller must unlock it. If the lock fails, the new
// buffer stays in *out, where ReleaseBuffers finds it later.
bool CMesh::CreateVertexBuffer(uint32_t bytes, uint32_t fvf, const char* kindName, VertexBuffer** out,
                               uint8_t** locked) {
    Device* device = m_context->GetDevice();
    // Direct3D 9 requires default-pool buffers to be released before a device reset. UpdateBuffer
    // can build them again from the arrays.
    uint32_t pool = m_context->IsSystemMemoryVertexBuffer() ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
    HRESULT hr = device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, pool, out);
    if (FAILED(hr)) {
        DebugPrint("CMesh::UpdateBuffer CreateVertexBuffer(%s) エラー(%s)", kindName,
                   CY3DVisualContext::GetD3DErrorText(hr));
        return false;
    }
    void* data = nullptr;
    if (FAILED((*out)->Lock(0, 0, &data, 0))) {
        DebugPrint("CMesh::UpdateBuffer VertexBuffer Lock(%s) エラー", kindName);
        return false;
    }
    *locked = static_cast<uint8_t*>(data);
    return true;
}

bool CMesh::FillMainBuffer() {
    const char* name = (m_kinds & BASIC_VERTEX) ? "BASIC_VERTEX" : (m_kinds & BONE_VERTEX) ? "BONE_VERTEX" : "FIELD_VERTEX";
    uint32_t fvf = (m_kinds & BASIC_VERTEX) ? kBasicFvf : (m_kinds & BONE_VERTEX) ? kBoneFvf : kFieldFvf;
    uint8_t* out = nullptr;
    if (!CreateVertexBuffer(m_vertexCount * MainStride(m_kinds), fvf, name, &m_mainBuffer, &out)) return false;
    const MeshData& data = *m_data;
    for (uint32_t i = 0; i < m_vertexCount; ++i) {
        // Arrays shorter than the vertex count (damaged files) read as zero.
        MeshVertex v = i < data.vertices.size() ? data.vertices[i] : MeshVertex{};
        if (m_kinds & BASIC_VERTEX) {
            Put(out, v);
        } else if (m_kinds & BONE_VERTEX) {
            BoneWeight w = i < data.boneWeights.size() ? data.boneWeights[i] : BoneWeight{};
            Put(out, v.position);
            Put(out, w.weight0);
            Put(out, w.weight1);
            Put(out, w.indices);
            Put(out, v.normal);
            // The bone indices go in twice, behind the weights and again behind the normal. That
            // makes 12 + 8 + 4 + 12 + 4 + 4 + 16 = 60 bytes, against 56 in a source mesh.
            Put(out, w.indices);
            Put(out, v.diffuse);
            Put(out, v.tex0);
            Put(out, v.tex1);
        } else {
            Put(out, v.position);
            Put(out, v.diffuse);
            Put(out, v.tex0);
            Put(out, v.tex1);
        }
    }
    m_mainBuffer->Unlock();
    return true;
}

// Rebuilds shader and device buffers from the arrays. Without a device it returns false, but the
// shader step has run and the arrays exist. A failure further on keeps the buffers made so far
// until the next ReleaseBuffers.
bool CMesh::UpdateBuffer() {
    // The creation calls below overwrite the buffer pointers, so the old buffers have to be
    // released first.
    ReleaseBuffers();
    RebuildShader();
    // Makes sure m_data is not null, as the filling code below dereferences it unchecked.
    Data();
    Device* device = m_context ? m_context->GetDevice() : nullptr;
    if (!device) return false;
    uint32_t pool = m_context->IsSystemMemoryVertexBuffer() ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
    HRESULT hr = device->CreateIndexBuffer(m_indexCount * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, pool, &m_indexBuffer);
    if (FAILED(hr)) {
        DebugPrint("CMesh::UpdateBuffer CreateIndexBuffer エラー(%s)", CY3DVisualContext::GetD3DErrorText(hr));
        return false;
    }
    if (MainStride(m_kinds) && !FillMainBuffer()) return false;
    uint8_t* out = nullptr;
    if (m_kinds & MORPH_VERTEX) {
        if (!CreateVertexBuffer(m_vertexCount * 24, 0, "MORPH_VERTEX", &m_morphBuffer, &out)) return false;
        size_t count = std::min<size_t>(m_vertexCount, m_data->morphVertices.size());
        if (count) std::memcpy(out, m_data->morphVertices.data(), count * sizeof(MorphVertex));
        m_morphBuffer->Unlock();
    }
    if (m_kinds & BUMP_VERTEX) {
        if (!CreateVertexBuffer(m_vertexCount * 36, 0, "BUMP_VERTEX", &m_bumpBuffer, &out)) return false;
        m_bumpBuffer->Unlock();
    }
    void* indices = nullptr;
    if (FAILED(m_indexBuffer->Lock(0, 0, &indices, 0))) {
        DebugPrint("CMesh::UpdateBuffer IndexBuffer Lock エラー");
        return false;
    }
    size_t count = std::min<size_t>(m_indexCount, m_data->indices.size());
    if (count) std::memcpy(indices, m_data->indices.data(), count * 2);
    m_indexBuffer->Unlock();
    // Replaces bounds given through SetBounds, so bounds meant to last must be set after this
    // call.
    CalcBounds();
    return true;
}

// ---- Geometry

void CMesh::CalcBounds() {
    const MeshData* data = m_data;
    size_t count = data ? std::min<size_t>(m_vertexCount, data->vertices.size()) : 0;
    if (count == 0) {
        // A mesh without vertices has zero bounds.
        m_boxMin = m_boxMax = m_center = CVector3();
        m_radius = 0.0f;
        return;
    }
    float low[3], high[3];
    // Starting from the first vertex, not from zero, keeps the origin out of the box of a mesh
    // that lies away from it.
    std::memcpy(low, data->vertices[0].position, sizeof low);
    std::memcpy(high, low, sizeof high);
    auto grow = [&](const float* p) {
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], p[axis]);
            high[axis] = std::max(high[axis], p[axis]);
        }
    };
    for (size_t i = 0; i < count; ++i) grow(data->vertices[i].position);
    // Morph positions count too. A straight blend between two points inside the box stays inside
    // it, so the box covers the whole morph.
    for (const MorphVertex& m : data->morphVertices) grow(m.position);
    m_boxMin = CVector3(low[0], low[1], low[2]);
    m_boxMax = CVector3(high[0], high[1], high[2]);
    m_center = CVector3((low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2);
    // One sixth of the summed extents is the mean half extent. A box of 2 by 4 by 6 gives 12 / 6 =
    // 2, while its corners lie about 3.74 from the centre, so this does not enclose the mesh.
    m_radius = ((high[0] - low[0]) + (high[1] - low[1]) + (high[2] - low[2])) * 0.16666667f;
}

// Gives each vertex the average of its faces' normals, weighted by the face's angle at that
// vertex, so splitting a flat side into more triangles does not tilt the result. Only the arrays
// change.
void CMesh::ComputeNormals() {
    if (!m_data) return;
    std::vector<MeshVertex>& vertices = m_data->vertices;
    const std::vector<uint16_t>& indices = m_data->indices;
    for (MeshVertex& v : vertices) std::fill(v.normal, v.normal + 3, 0.0f);
    auto position = [&](uint16_t i) { return d3dx::Vector3{vertices[i].position[0], vertices[i].position[1], vertices[i].position[2]}; };
    // Only whole faces whose corners exist are counted.
    size_t faces = std::min<size_t>(m_indexCount, indices.size()) / 3;
    for (size_t face = 0; face < faces; ++face) {
        const uint16_t* corner = &indices[face * 3];
        if (corner[0] >= vertices.size() || corner[1] >= vertices.size() || corner[2] >= vertices.size()) continue;
        d3dx::Vector3 p[3] = {position(corner[0]), position(corner[1]), position(corner[2])};
        d3dx::Vector3 n = d3dx::Vec3Normalize(d3dx::Vec3Cross(d3dx::Vec3Subtract(p[1], p[0]), d3dx::Vec3Subtract(p[2], p[0])));
        for (int k = 0; k < 3; ++k) {
            // One edge runs into the corner and one out of it, so the angle between them is the
            // outside angle, and pi minus it the inside one. Divided by pi, a right angle weighs
            // 0.5 and a 60 degree corner a third.
            d3dx::Vector3 in = d3dx::Vec3Subtract(p[k], p[(k + 2) % 3]);
            d3dx::Vector3 out = d3dx::Vec3Subtract(p[(k + 1) % 3], p[k]);
            float lengths = d3dx::Vec3Length(in) * d3dx::Vec3Length(out);
            // A corner with an edge of zero length has no angle and would divide by zero.
            if (lengths == 0.0f) continue;
            // Rounding can push the cosine just past 1, where acos gives NaN.
            float cosine = std::clamp(d3dx::Vec3Dot(in, out) / lengths, -1.0f, 1.0f);
            float weight = (3.1415927f - std::acos(cosine)) * 0.31830987732601135f;
            float* normal = vertices[corner[k]].normal;
            normal[0] += n.x * weight;
            normal[1] += n.y * weight;
            normal[2] += n.z * weight;
        }
    }
    for (MeshVertex& v : vertices) {
        d3dx::Vector3 n = d3dx::Vec3Normalize({v.normal[0], v.normal[1], v.normal[2]});
        v.normal[0] = n.x;
        v.normal[1] = n.y;
        v.normal[2] = n.z;
    }
}

bool CMesh::SetMorphTarget(CMesh* target) {
    // Vertices are paired by number, so both meshes must have the same count.
    if (!target || target->GetVertexCount() != m_vertexCount) return false;
    MeshData* data = Data();
    data->morphVertices.assign(m_vertexCount, MorphVertex{});
    const MeshVertex* source = target->GetVertices();
    size_t available = target->m_data ? target->m_data->vertices.size() : 0;
    // A target without arrays has nothing available, so source is not read and the morph data
    // stays zero.
    for (uint32_t i = 0; i < m_vertexCount && i < available; ++i) {
        std::memcpy(data->morphVertices[i].position, source[i].position, 12);
        std::memcpy(data->morphVertices[i].normal, source[i].normal, 12);
    }
    SetVertexKinds(m_kinds | MORPH_VERTEX);
    // Set before UpdateBuffer, which rebuilds the shader from this key.
    m_key.morph = 1;
    UpdateBuffer();
    return true;
}

bool CMesh::BuildCollision(const CMesh* source) {
    if (!source || !source->m_data) return false;
    const MeshData& data = *source->m_data;
    size_t vertices = std::min<size_t>(source->m_vertexCount, data.vertices.size());
    MeshCollision collision;
    for (size_t i = 0; i < vertices; ++i) {
        const float* p = data.vertices[i].position;
        collision.vertices.emplace_back(p[0], p[1], p[2]);
    }
    // Cuts the list to whole triangles: 10 indices give 9.
    size_t indices = std::min<size_t>(source->GetFaceCount() * 3, data.indices.size()) / 3 * 3;
    collision.faces.assign(data.indices.begin(), data.indices.begin() + ptrdiff_t(indices));
    m_collision = std::make_shared<const MeshCollision>(std::move(collision));
    return true;
}

// Finds where the line meets the triangle's plane, then tests that point in 2D. t counts in
// lengths of direction, which need not be a unit vector, and a negative t, behind the origin, is
// not rejected. point and t are written even when the point falls outside the triangle.
bool CMesh::IntersectTriangle(const CVector3* origin, const CVector3* direction, const CVector3* a, const CVector3* b,
                              const CVector3* c, CVector3* point, float* t) const {
    d3dx::Vector3 n = d3dx::Vec3Normalize(d3dx::Vec3Cross(ToDx(*b - *a), ToDx(*c - *a)));
    float d = d3dx::Vec3Dot(n, ToDx(*direction));
    // The line runs nearly parallel to the plane, and dividing by d would give a huge or undefined
    // t.
    if (d > -0.00001f && d < 0.00001f) {
        *point = CVector3();
        *t = 0.0f;
        return false;
    }
    *t = (d3dx::Vec3Dot(n, ToDx(*a)) - d3dx::Vec3Dot(n, ToDx(*origin))) / d;
    *point = CVector3(origin->x + *t * direction->x, origin->y + *t * direction->y, origin->z + *t * direction->z);
    // Drop the axis the normal points along most (by absolute value) and test in 2D.
    float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // u and v are the two axes kept. For a floor triangle with normal (0, 1, 0), y is dropped and
    // x and z are compared.
    int u = 1, v = 2;  // drop x
    if (!(ax > ay && ax > az)) {
        if (ay > ax && ay > az) u = 0, v = 2;
        else u = 0, v = 1;
    }
    auto flat = [&](const CVector3& p, float* out) {
        const float xyz[3] = {p.x, p.y, p.z};
        out[0] = xyz[u];
        out[1] = xyz[v];
    };
    float p2[2], a2[2], b2[2], c2[2];
    flat(*point, p2);
    flat(*a, a2);
    flat(*b, b2);
    flat(*c, c2);
    return PointInTriangle(p2, a2, b2, c2);
}

// For each edge, checks that p lies on the same side as the opposite corner, so either winding
// works. A point on an edge gives 0 and counts as inside. With edge (0,0) to (4,0) and opposite
// corner (0,4), point (1,-1) gives side -4 and other 16; the negative product rejects it.
bool CMesh::PointInTriangle(const float* p, const float* a, const float* b, const float* c) const {
    const float* corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        const float* start = corners[i];
        const float* end = corners[(i + 1) % 3];
        const float* opposite = corners[(i + 2) % 3];
        float ex = end[0] - start[0], ey = end[1] - start[1];
        float px = -ey, py = ex;
        float side = px * (p[0] - start[0]) + py * (p[1] - start[1]);
        float other = px * (opposite[0] - start[0]) + py * (opposite[1] - start[1]);
        if (side * other < 0.0f) return false;
    }
    return true;
}

// ---- Level-of-detail chain

bool CMesh::AddLod(int32_t key, CMesh* mesh) {
    if (key == 0) return false;
    // A member of the chain is not linked again: it would link to itself or let go of the levels
    // it holds. One already under this key is where it would go.
    for (CMesh* level = this; mesh && level; level = level->m_nextLod)
        if (level == mesh) return level != this && level->m_lodKey == key;
    // Walks to the level after which the key belongs, keeping keys ascending. With keys 10 and 30
    // behind this mesh, adding 20 stops at 10 with 30 as the level to follow; adding 30 also stops
    // at 10 but replaces the old 30.
    for (CMesh* level = this;; level = level->m_nextLod) {
        CMesh* next = level->m_nextLod;
        CMesh* after = nullptr;
        if (next && next->m_lodKey == key) {
            after = next->m_nextLod;
            // Cut off before the release, or destroying the replaced level would also release the
            // levels behind it.
            next->m_nextLod = nullptr;
            next->Release();
        } else if (next && next->m_lodKey > key) {
            after = next;
        } else if (next) {
            continue;
        }
        // With keys 10, 20 and 30, a null mesh under key 20 drops 20 and 30 and keeps 10.
        if (!mesh) {
            // Nothing to link: the levels cut off are let go.
            level->m_nextLod = nullptr;
            if (after) after->Release();
            return true;
        }
        ReleaseAndClear(mesh->m_nextLod);
        // The reference that the former link held on after moves to this one, so no AddRef is
        // needed.
        mesh->m_nextLod = after;
        // This reference belongs to the chain; the caller keeps its own.
        mesh->AddRef();
        mesh->m_lodKey = key;
        level->m_nextLod = mesh;
        return true;
    }
}

// Takes out a single level and joins its neighbours, the link's reference moving along. The search
// starts behind this mesh, so it cannot remove itself.
bool CMesh::RemoveLod(int32_t key) {
    for (CMesh* level = this; level->m_nextLod; level = level->m_nextLod) {
        CMesh* next = level->m_nextLod;
        if (next->m_lodKey != key) continue;
        level->m_nextLod = next->m_nextLod;
        next->m_nextLod = nullptr;
        next->Release();
        return true;
    }
    return false;
}

// This mesh's own key is compared as well. The result carries no new reference.
CMesh* CMesh::FindLod(int32_t key) {
    for (CMesh* level = this; level; level = level->m_nextLod)
        if (level->m_lodKey == key) return level;
    return nullptr;
}

// Counts from this level down, itself included, so a mesh with no further levels gives 1.
uint32_t CMesh::GetLodCount() const {
    uint32_t count = 0;
    for (const CMesh* level = this; level; level = level->m_nextLod) ++count;
    return count;
}

// ---- Buffer access

void* CMesh::LockVertexBuffer() {
    // Gives null if there is no buffer or the lock fails; otherwise UnlockVertexBuffer must
    // follow. Changes made through the pointer do not reach the arrays, so the next UpdateBuffer
    // discards them.
    void* data = nullptr;
    if (!m_mainBuffer || FAILED(m_mainBuffer->Lock(0, 0, &data, 0))) return nullptr;
    return data;
}

void CMesh::UnlockVertexBuffer() {
    if (m_mainBuffer) m_mainBuffer->Unlock();
}

void* CMesh::LockIndexBuffer() {
    // Points at 16-bit indices, under the same rules as the vertex lock.
    void* data = nullptr;
    if (!m_indexBuffer || FAILED(m_indexBuffer->Lock(0, 0, &data, 0))) return nullptr;
    return data;
}

void CMesh::UnlockIndexBuffer() {
    if (m_indexBuffer) m_indexBuffer->Unlock();
}

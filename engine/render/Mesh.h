#pragma once
// Drawable geometry under one frame: source vertices of one vertex kind, a 16-bit index list
// cut into subsets with one material each, the device buffers built from them, bounds,
// collision copies, a chain of coarser levels of detail and the key of its vertex shader.
#include <cstdint>
#include <memory>

#include "engine/core/Matrix.h"
#include "engine/core/RefList.h"
#include "engine/core/RefObject.h"
#include "engine/core/Vector3.h"
#include "engine/render/MeshData.h"
#include "engine/render/ShaderKey.h"

namespace d3dx {
class Mesh;
class SkinInfo;
}  // namespace d3dx
namespace gfx {
class VertexBuffer;
class IndexBuffer;
struct D3DMATERIAL9;
}  // namespace gfx

class CMaterial;
class CVertexShader;
class CY3DVisualContext;

// A material as the .X loader hands it over.
struct XMaterial {
    const gfx::D3DMATERIAL9* material;
    const char* textureFileName;  // null for none
};

class CMesh : public CRefObject {
public:
    // Vertex kinds.
    static constexpr uint32_t BASIC_VERTEX = 1;
    static constexpr uint32_t BONE_VERTEX = 2;
    static constexpr uint32_t MORPH_VERTEX = 4;
    static constexpr uint32_t BUMP_VERTEX = 8;
    static constexpr uint32_t FIELD_VERTEX = 16;
    static constexpr uint32_t kBasicFvf = 0x252;
    static constexpr uint32_t kBoneFvf = 0x125A;
    static constexpr uint32_t kFieldFvf = 0x242;

    explicit CMesh(CY3DVisualContext* context);
    ~CMesh() override;

    virtual void ReleaseBuffers();
    virtual bool RestoreBuffers() { return UpdateBuffer(); }
    virtual uint32_t GetMemorySize() const;
    // Clones the source to FVF 0x252, sorts its faces by attribute and gives each material its
    // subset; materials left without faces are released. The skin is not used here.
    virtual bool GenerateMesh(const d3dx::Mesh* source, const d3dx::SkinInfo* skin, std::unique_ptr<d3dx::Mesh>* out);
    virtual void LoadMaterials(uint32_t count, const XMaterial* materials, const char* directory);
    // Binds a skin's bones to the frames of the list (a plain mesh has none).
    virtual void BindBones(const CRefList&) {}
    virtual void CalcBounds();
    virtual void ComputeNormals();
    virtual void Draw(const CMatrix& world);
    // Draws only the faces firstFace .. firstFace + faceCount - 1 of each material's subset.
    void DrawFaces(const CMatrix& world, uint32_t firstFace, uint32_t faceCount);
    virtual void DrawSilhouette(const CMatrix& world);
    virtual void SetMaterialValue(uint32_t index, uint32_t value, int32_t materialIndex);
    virtual bool UpdateBuffer();
    virtual bool BuildFromMesh(d3dx::Mesh* mesh);
    virtual bool SetMorphTarget(CMesh* target);
    virtual void SetMorphValue(uint32_t value) { m_morphValue = value; }
    virtual void ApplySoftwareLighting(const CMatrix& world);
    virtual void* LockVertexBuffer();
    virtual void UnlockVertexBuffer();
    virtual void* LockIndexBuffer();
    virtual void UnlockIndexBuffer();
    virtual bool IntersectTriangle(const CVector3* origin, const CVector3* direction, const CVector3* a,
                                   const CVector3* b, const CVector3* c, CVector3* point, float* t) const;
    // On 2D points (x, y of each); a point on an edge is inside.
    virtual bool PointInTriangle(const float* p, const float* a, const float* b, const float* c) const;
    virtual bool AddLod(int32_t key, CMesh* mesh);
    virtual bool RemoveLod(int32_t key);
    virtual CMesh* FindLod(int32_t key);
    virtual uint32_t GetLodCount() const;
    virtual CMesh* GetNextLod() const { return m_nextLod; }
    virtual bool BuildCollision(const CMesh* source);
    virtual uint32_t GetCollisionVertexCount() const { return uint32_t(m_collision->vertices.size()); }
    virtual const CVector3* GetCollisionVertices() const { return m_collision->vertices.data(); }
    virtual uint32_t GetCollisionFaceCount() const { return uint32_t(m_collision->faces.size() / 3); }
    virtual const uint16_t* GetCollisionFaces() const { return m_collision->faces.data(); }
    // The collision vertices and faces as one record that is replaced, never changed, when the
    // mesh's collision data are set again: a holder keeps what it took.
    const std::shared_ptr<const MeshCollision>& GetCollision() const { return m_collision; }
    virtual bool IsSkinned() const { return m_skinned != 0; }
    virtual const char* GetName() const { return m_name; }
    virtual ShaderKey* GetShaderKey() { return &m_key; }
    // Fog on or off for this mesh and the further levels of its chain (the shader follows).
    void SetFog(bool on);
    virtual uint32_t GetMaterialCount() const { return uint32_t(m_materials.GetCount()); }
    virtual CMaterial* GetFirstMaterial() const;
    virtual uint32_t GetVertexKinds() const { return m_kinds; }
    virtual uint32_t GetVertexCount() const { return m_vertexCount; }
    virtual MeshVertex* GetVertices() { return m_data ? m_data->vertices.data() : nullptr; }
    virtual MorphVertex* GetMorphVertices() { return m_data ? m_data->morphVertices.data() : nullptr; }
    virtual BoneWeight* GetBoneWeights() { return m_data ? m_data->boneWeights.data() : nullptr; }
    virtual uint32_t GetIndexCount() const { return m_indexCount; }
    virtual uint32_t GetFaceCount() const { return m_indexCount / 3; }
    virtual uint16_t* GetIndices() { return m_data ? m_data->indices.data() : nullptr; }
    virtual float GetRadius() const { return m_radius; }
    virtual void GetCenter(CVector3* out) const { *out = m_center; }
    virtual void GetBoxMin(CVector3* out) const { *out = m_boxMin; }
    virtual void GetBoxMax(CVector3* out) const { *out = m_boxMax; }
    virtual void SetLodEnable(bool enable) { m_lodEnable = enable; }
    virtual bool IsLodEnabled() const { return m_lodEnable; }
    virtual void SetLodDistance(float distance) { m_lodDistance = distance; }
    virtual float GetLodDistance() const { return m_lodDistance; }

    // ---- Filling by the loaders
    void SetName(const char* name);
    // Sets the kinds and the vertex size they add up to.
    void SetVertexKinds(uint32_t kinds);
    uint32_t GetVertexSize() const { return m_vertexSize; }
    // Replaces the source arrays (counts follow the arrays).
    void SetVertices(std::vector<MeshVertex> vertices, std::vector<uint16_t> indices);
    void AddMaterial(CMaterial* material);
    // The engine model file loader's copies of stored values.
    void SetSkinned(uint32_t skinned) { m_skinned = skinned; }
    void SetBounds(float radius, const CVector3& center, const CVector3& boxMin, const CVector3& boxMax);
    void SetCollision(std::vector<CVector3> vertices, std::vector<uint16_t> faces);
    MeshData* GetMeshData() const { return m_data; }
    int32_t GetLodKey() const { return m_lodKey; }
    CVertexShader* GetVertexShader() const { return m_shader; }
    // Replaces the vertex shader by one built for the current shader key (none without a
    // shader manager).
    void RebuildShader();
    void SetExtraValue(uint32_t value) { m_extraValue = value; }
    uint32_t GetExtraValue() const { return m_extraValue; }
    gfx::VertexBuffer* GetMainBuffer() const { return m_mainBuffer; }
    gfx::VertexBuffer* GetMorphBuffer() const { return m_morphBuffer; }
    gfx::VertexBuffer* GetBumpBuffer() const { return m_bumpBuffer; }
    gfx::IndexBuffer* GetIndexBuffer() const { return m_indexBuffer; }
    // Byte size of one main-stream vertex and its FVF (0 when the kinds name no main kind).
    static uint32_t MainStride(uint32_t kinds);
    static uint32_t VertexSizeOf(uint32_t kinds);

protected:
    uint32_t m_skinned = 0;

private:
    MeshData* Data();
    bool CreateVertexBuffer(uint32_t bytes, uint32_t fvf, const char* kindName, gfx::VertexBuffer** out,
                            uint8_t** locked);
    bool FillMainBuffer();
    // A face count of UINT32_MAX draws every face of each subset.
    void DrawSubsets(const CMatrix& world, bool silhouette, uint32_t firstFace = 0, uint32_t faceCount = UINT32_MAX);
    void SetLights();
    void SetStages(CMaterial* material);

    char m_name[64] = {};
    CRefList m_materials;
    uint32_t m_reserved = 0;
    float m_radius = 0.0f;
    CVector3 m_center;
    CVector3 m_boxMin;
    CVector3 m_boxMax;
    std::shared_ptr<const MeshCollision> m_collision = std::make_shared<const MeshCollision>();
    gfx::VertexBuffer* m_mainBuffer = nullptr;
    gfx::VertexBuffer* m_morphBuffer = nullptr;
    gfx::VertexBuffer* m_bumpBuffer = nullptr;
    gfx::IndexBuffer* m_indexBuffer = nullptr;
    MeshData* m_data = nullptr;
    uint32_t m_kinds = 0;
    uint32_t m_vertexSize = 0;
    uint32_t m_vertexCount = 0;
    uint32_t m_indexCount = 0;
    uint32_t m_morphValue = 0;
    uint32_t m_extraValue = 0;
    ShaderKey m_key;
    CVertexShader* m_shader = nullptr;
    bool m_lodEnable = false;
    int32_t m_lodKey = 0;
    float m_lodDistance = 10000.0f;
    CMesh* m_nextLod = nullptr;
    CY3DVisualContext* m_context;
};

#pragma once
// A mesh moved by bones: converted into an indexed, blended mesh with up to three weighted
// bones a vertex and palettes of at most the render context's bone count, with each bone's
// offset matrix and the world matrix of the frame named like the bone. It takes part in
// loading, bounds and hit tests; drawing it draws nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Mesh.h"
#include "platform/d3dx/SkinInfo.h"

class CSkinMesh : public CMesh {
public:
    // The palette without a render context (that of a device without shader constants to spare).
    static constexpr uint32_t kDefaultPaletteSize = 23;

    explicit CSkinMesh(CY3DVisualContext* context);
    ~CSkinMesh() override;

    // Converts the source with the skin into BONE_VERTEX data (FVF 0x125A out) and computes
    // its normals; false when the conversion fails.
    bool GenerateMesh(const d3dx::Mesh* source, const d3dx::SkinInfo* skin, std::unique_ptr<d3dx::Mesh>* out) override;
    // Bone i := the world matrix of the frame named like bone i (null when none is).
    void BindBones(const CRefList& frames) override;
    void Draw(const CMatrix&) override {}
    // The world matrix of the first frame of the list whose name equals the name byte for
    // byte; null when none does.
    virtual const CMatrix* FindFrameMatrix(const char* name, const CRefList& frames) const;

    // ---- Filling by the .X loader, before GenerateMesh: the bones and their offset matrices.
    void SetSkin(std::shared_ptr<const d3dx::SkinInfo> skin);
    // Forgets the bones bound to these frames (their model goes while the mesh stays shared).
    void UnbindFrames(const CRefList& frames);

    uint32_t GetPaletteSize() const { return m_paletteSize; }
    uint32_t GetBoneCount() const { return m_boneCount; }
    uint32_t GetMaxVertexInfluences() const { return m_maxVertexInfluences; }
    uint32_t GetBoneCombinationCount() const { return m_boneCombinationCount; }
    const std::vector<d3dx::BoneCombination>& GetBoneCombinations() const { return m_boneCombinations; }
    const CMatrix* GetBoneMatrix(uint32_t bone) const { return bone < m_boneMatrices.size() ? m_boneMatrices[bone] : nullptr; }
    const CMatrix* GetBoneOffsetMatrix(uint32_t bone) const { return bone < m_boneOffsets.size() ? &m_boneOffsets[bone] : nullptr; }
    const d3dx::SkinInfo* GetSkinInfo() const { return m_skin.get(); }

private:
    uint32_t m_paletteSize = 0;
    uint32_t m_boneCount = 0;
    uint32_t m_maxVertexInfluences = 0;
    uint32_t m_boneCombinationCount = 0;
    std::vector<const CMatrix*> m_boneMatrices;
    std::vector<CMatrix> m_boneOffsets;
    std::vector<d3dx::BoneCombination> m_boneCombinations;
    std::shared_ptr<const d3dx::SkinInfo> m_skin;
    CY3DVisualContext* m_context;
};

/*
 * Turns a loaded mesh and its skin into palette-blended vertex data and ties each bone to the
 * frame that moves it. The skin comes first, because its bone count sizes the tables and caps the
 * palette used in the conversion. Binding then stores the addresses of the frames' world matrices,
 * so a moving frame is followed without binding again, but the addresses must be dropped before
 * the frames go.
 */
#include "engine/render/SkinMesh.h"

#include <algorithm>
#include <cstring>

#include "engine/render/DxConvert.h"
#include "engine/render/Frame.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/d3dx/Mesh.h"

CSkinMesh::CSkinMesh(CY3DVisualContext* context) : CMesh(context), m_context(context) {
    m_skinned = 1;
    GetShaderKey()->bone = 1;
}

CSkinMesh::~CSkinMesh() = default;

void CSkinMesh::SetSkin(std::shared_ptr<const d3dx::SkinInfo> skin) {
    m_skin = std::move(skin);
    m_boneCount = m_skin ? m_skin->BoneCount() : 0;
    m_boneMatrices.assign(m_boneCount, nullptr);
    m_boneOffsets.resize(m_boneCount);
    for (uint32_t i = 0; i < m_boneCount; ++i) m_boneOffsets[i] = FromDx(m_skin->BoneOffsetMatrix(i));
}

bool CSkinMesh::GenerateMesh(const d3dx::Mesh* source, const d3dx::SkinInfo* skin, std::unique_ptr<d3dx::Mesh>* out) {
    // With the default of 23, a skin of 40 bones gets a palette of 23 and one of 10 bones a
    // palette of 10.
    SetVertexKinds(BONE_VERTEX);
    // A device whose shader constants hold no bone gives a palette of none, which converts nothing.
    m_paletteSize = std::min(m_context ? m_context->GetMaxBones() : kDefaultPaletteSize, m_boneCount);
    d3dx::IndexedBlendedMesh converted;
    if (!source || !skin || !skin->ConvertToIndexedBlendedMesh(*source, 0, m_paletteSize, &converted)) return false;
    m_maxVertexInfluences = converted.maxVertexInfluences;
    m_boneCombinationCount = uint32_t(converted.combinations.size());
    m_boneCombinations = std::move(converted.combinations);
    *out = std::move(converted.mesh);
    if ((*out)->GetFVF() != kBoneFvf) {
        if (std::unique_ptr<d3dx::Mesh> clone = (*out)->CloneMeshFVF((*out)->GetOptions(), kBoneFvf)) *out = std::move(clone);
    }
    (*out)->ComputeNormals();
    return true;
}

const CMatrix* CSkinMesh::FindFrameMatrix(const char* name, const CRefList& frames) const {
    for (CRefObject* o = frames.GetHead(); o; o = o->GetNext()) {
        const CFrame* frame = static_cast<const CFrame*>(o);
        if (std::strcmp(frame->GetName(), name) == 0) return &frame->GetWorldMatrix();
    }
    return nullptr;
}

void CSkinMesh::BindBones(const CRefList& frames) {
    // Every bone is looked up anew, so a bone whose name is not in this list loses its earlier
    // binding.
    for (uint32_t i = 0; i < m_boneCount; ++i) m_boneMatrices[i] = FindFrameMatrix(m_skin->BoneName(i).c_str(), frames);
}

void CSkinMesh::UnbindFrames(const CRefList& frames) {
    for (CRefObject* o = frames.GetHead(); o; o = o->GetNext()) {
        const CMatrix* world = &static_cast<const CFrame*>(o)->GetWorldMatrix();
        // Compares addresses, not matrix values, and clears every bone bound to this frame.
        std::replace(m_boneMatrices.begin(), m_boneMatrices.end(), world, static_cast<const CMatrix*>(nullptr));
    }
}

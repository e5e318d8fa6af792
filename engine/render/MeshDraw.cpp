// Drawing of a mesh through the fixed-function pipeline, its black silhouette, software
// vertex lighting and the material value table.
#include <algorithm>

#include "engine/render/ColourByte.h"
#include "engine/render/DxConvert.h"
#include "engine/render/Light.h"
#include "engine/render/LightMgr.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"

using namespace gfx;

namespace {

constexpr uint32_t kLights = 4;

const D3DMATERIAL9 kBlack = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0.0f};

}  // namespace

void CMesh::Draw(const CMatrix& world) { DrawSubsets(world, false); }

void CMesh::DrawFaces(const CMatrix& world, uint32_t firstFace, uint32_t faceCount) {
    DrawSubsets(world, false, firstFace, faceCount);
}

void CMesh::DrawSilhouette(const CMatrix& world) { DrawSubsets(world, true); }

void CMesh::SetLights() {
    LightMgr* lights = m_context->GetLightMgr();
    Device* device = m_context->GetDevice();
    if (m_key.lighting) {
        CLight* enabled[kLights] = {};
        if (lights) lights->GetDirectionalLights(nullptr, enabled, kLights);
        for (uint32_t i = 0; i < kLights; ++i) {
            if (enabled[i]) {
                D3DLIGHT9 light;
                device->SetLight(i, enabled[i]->GetD3DLight(&light));
            }
            device->LightEnable(i, enabled[i] ? 1 : 0);
        }
        m_context->SetRenderState(D3DRS_LIGHTING, 1);
    } else {
        m_context->SetRenderState(D3DRS_LIGHTING, 0);
    }
    m_context->SetRenderState(D3DRS_AMBIENT, lights ? lights->GetAmbient() : 0);
}

void CMesh::SetStages(CMaterial* material) {
    for (uint32_t stage = 0; stage < CMaterial::kStages; ++stage) {
        m_context->SetTextureStageStates(stage, material->GetBlendType(stage),
                                         reinterpret_cast<const uint32_t*>(material->GetStageStates(stage)));
        m_context->SetTexture(stage, material->GetTexture(stage));
        if (stage != 0) continue;
        if (material->IsTextureOffsetSet()) {
            m_context->SetTransform(D3DTS_TEXTURE0, material->GetTextureMatrix());
            m_context->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
            m_context->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        } else {
            m_context->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        }
    }
}

void CMesh::DrawSubsets(const CMatrix& world, bool silhouette, uint32_t firstFace, uint32_t faceCount) {
    Device* device = m_context ? m_context->GetDevice() : nullptr;
    if (!device) return;
    m_context->SetStreamSource(m_mainBuffer, MainStride(m_kinds));
    m_context->SetIndices(m_indexBuffer);
    m_context->SetVertexShader(nullptr);
    // The FVF of the main stream's kind, also when a morph or bump stream comes with it.
    if (m_kinds & BASIC_VERTEX) m_context->SetFVF(kBasicFvf);
    else if (m_kinds & BONE_VERTEX) m_context->SetFVF(kBoneFvf);
    else if (m_kinds & FIELD_VERTEX) m_context->SetFVF(kFieldFvf);
    m_context->SetTransform(D3DTS_WORLD, world);
    SetLights();
    m_context->SetRenderState(D3DRS_FOGENABLE, m_context->GetFogEnable() ? m_key.fog : 0);
    for (CRefObject* o = m_materials.GetHead(); o; o = o->GetNext()) {
        CMaterial* material = static_cast<CMaterial*>(o);
        uint32_t startIndex = material->GetStartIndex(), faces = material->GetPrimitiveCount();
        if (faceCount != UINT32_MAX) {
            const uint64_t from = std::max<uint64_t>(startIndex, uint64_t(firstFace) * 3);
            const uint64_t to = std::min<uint64_t>(startIndex + uint64_t(faces) * 3, (uint64_t(firstFace) + faceCount) * 3);
            if (from >= to) continue;
            startIndex = uint32_t(from);
            faces = uint32_t((to - from) / 3);
        }
        D3DMATERIAL9 saved = *material->GetMaterialPointer();
        if (silhouette) material->SetMaterial(kBlack);
        m_context->SetMaterial(material);
        SetStages(material);
        HRESULT hr = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_vertexCount, startIndex, faces);
        if (SUCCEEDED(hr)) m_context->AddTriangleCount(faces);
        if (silhouette) material->SetMaterial(saved);
    }
}

void CMesh::ApplySoftwareLighting(const CMatrix& world) {
    LightMgr* lights = m_context ? m_context->GetLightMgr() : nullptr;
    if (!lights || !m_data) return;
    float floor = 0.0f;
    lights->GetShadeFloor(&floor);
    d3dx::Matrix rotation = ToDx(world);
    rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
    rotation.m[3][3] = 1.0f;
    d3dx::MatrixInverse(rotation, &rotation);
    CLight* enabled[kLights] = {};
    lights->GetDirectionalLights(nullptr, enabled, kLights);
    d3dx::Vector3 directions[kLights] = {};
    D3DCOLORVALUE colours[kLights] = {};
    for (uint32_t k = 0; k < kLights; ++k) {
        if (!enabled[k]) continue;
        D3DLIGHT9 light;
        enabled[k]->GetD3DLight(&light);
        directions[k] = d3dx::Vec3TransformNormal({light.Direction.x, light.Direction.y, light.Direction.z}, rotation);
        colours[k] = light.Diffuse;
    }
    for (MeshVertex& v : m_data->vertices) {
        d3dx::Vector3 normal{v.normal[0], v.normal[1], v.normal[2]};
        float r = 0.0f, g = 0.0f, b = 0.0f;
        for (uint32_t k = 0; k < kLights; ++k) {
            float s = std::max(-d3dx::Vec3Dot(normal, directions[k]), floor);
            r += colours[k].r * s;
            g += colours[k].g * s;
            b += colours[k].b * s;
        }
        auto channel = [](float value) { return TruncatedLowByte(std::min(value, 1.0f) * 255.0f); };
        v.diffuse = 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
    }
    UpdateBuffer();
}

void CMesh::SetMaterialValue(uint32_t index, uint32_t value, int32_t materialIndex) {
    if (index >= CMaterial::kStateCount) return;
    bool all = materialIndex < 0 || materialIndex >= m_materials.GetCount();
    int32_t i = 0;
    for (CRefObject* o = m_materials.GetHead(); o; o = o->GetNext(), ++i)
        if (all || i == materialIndex) static_cast<CMaterial*>(o)->GetValueTable()[index] = value;
}

// CModel: the settings a model forwards to one mesh or to every mesh of its list.
#include <cstring>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "platform/encoding/Encoding.h"
#include "platform/gfx/D3D9Types.h"

namespace {

// The model operations' message text (CP932).
char g_message[128] = {};

const char* Report(const char* cp932) {
    // Copies at most 127 bytes, so the last byte keeps its initial zero and ends the text. Each
    // report overwrites the one before it in the shared buffer.
    std::strncpy(g_message, cp932, sizeof g_message - 1);
    return g_message;
}

// With a count of 3, indexes 0 to 2 select one entry, while -1 and 3 select none. ForMeshes and
// ForMaterials take "none" to mean all; the morph methods refuse or ignore it.
bool Selects(int32_t index, size_t count) { return index >= 0 && size_t(index) < count; }

template <class Visit>
void ForMaterials(CMesh* mesh, int32_t index, Visit visit) {
    // The index is judged against this mesh's own count. Materials form a linked list, so i counts
    // along to find the chosen one.
    bool all = !Selects(index, mesh->GetMaterialCount());
    int32_t i = 0;
    for (CRefObject* o = mesh->GetFirstMaterial(); o; o = o->GetNext(), ++i)
        if (all || i == index) visit(static_cast<CMaterial*>(o));
}

template <class Visit>
void ForChain(CMesh* head, Visit visit) {
    for (CMesh* level = head; level; level = level->GetNextLod()) visit(level);
}

}  // namespace

// With three meshes, index 1 visits the second mesh alone, while -1 or 7 visits all three.
template <class Visit>
void CModel::ForMeshes(int32_t index, Visit visit) {
    if (Selects(index, m_meshes.size())) return visit(m_meshes[size_t(index)]);
    for (CMesh* mesh : m_meshes) visit(mesh);
}

const char* CModel::SetMorphTarget(int32_t mesh, CModel* target, int32_t targetMesh) {
    if (!Selects(mesh, m_meshes.size())) return Report(SJIS("存在しないメッシュIDを指定しています"));
    // The null test comes first because the range test reads the target's mesh list.
    if (!target || !Selects(targetMesh, target->m_meshes.size()))
        return Report(SJIS("ターゲットに存在しないメッシュIDを指定しています"));
    if (!m_meshes[size_t(mesh)]->SetMorphTarget(target->m_meshes[size_t(targetMesh)]))
        return Report(SJIS("SetMorphTargetエラー"));
    return g_message;
}

void CModel::SetMorphValue(uint32_t value, int32_t mesh) {
    // An index out of range changes nothing here, unlike the setters that go through ForMeshes.
    if (Selects(mesh, m_meshes.size())) m_meshes[size_t(mesh)]->SetMorphValue(value);
}

void CModel::SetMaterialValue(uint32_t element, uint32_t value, int32_t mesh, int32_t material) {
    ForMeshes(mesh, [&](CMesh* m) { m->SetMaterialValue(element, value, material); });
}

void CModel::SetTexture(uint32_t stage, CTexture* texture, uint32_t blendType, int32_t mesh, int32_t material) {
    ForMeshes(mesh, [&](CMesh* m) {
        // For material 2, a mesh with four materials changes only its third, but a mesh with two
        // changes both.
        ForMaterials(m, material, [&](CMaterial* each) { each->SetTexture(stage, texture, blendType); });
    });
}

void CModel::SetFog(bool on, int32_t mesh) {
    ForMeshes(mesh, [on](CMesh* head) { head->SetFog(on); });
}

void CModel::SetLighting(bool on, int32_t mesh) {
    ForMeshes(mesh, [on](CMesh* head) {
        // Each detail level has its own shader key, so the flag is set and the shader rebuilt
        // level by level.
        ForChain(head, [on](CMesh* level) {
            level->GetShaderKey()->lighting = on ? 1 : 0;
            level->RebuildShader();
        });
    });
}

// The five effects exclude one another: turning one on clears the other four, and turning any one
// off clears all five. After Toon on, a call with Stealth off therefore ends Toon too. Bone,
// morph, lighting and fog flags stay as they were.
void CModel::SetEffect(Effect effect, bool on, uint32_t stage, int32_t mesh) {
    ForMeshes(mesh, [=](CMesh* m) {
        ShaderKey* key = m->GetShaderKey();
        key->toon = effect == Effect::Toon && on;
        key->stealth = effect == Effect::Stealth && on;
        key->shadowMap = effect == Effect::ShadowMap && on;
        key->sphereMap = effect == Effect::SphereMap && on;
        key->textureAnim = effect == Effect::TextureAnimation && on;
        // The stage is stored even when the effect is turned off; the other effects' stage numbers
        // are kept.
        if (effect == Effect::Toon) key->toonStage = stage;
        if (effect == Effect::ShadowMap) key->shadowMapStage = stage;
        if (effect == Effect::SphereMap) key->sphereMapStage = stage;
        // Rebuilt last, once the key is complete, because the key selects the shader.
        m->RebuildShader();
    });
}

void CModel::SetToon(bool on, uint32_t stage, int32_t mesh) { SetEffect(Effect::Toon, on, stage, mesh); }
void CModel::SetStealth(bool on, int32_t mesh) { SetEffect(Effect::Stealth, on, 0, mesh); }
void CModel::SetShadowMap(bool on, uint32_t stage, int32_t mesh) { SetEffect(Effect::ShadowMap, on, stage, mesh); }
void CModel::SetSphereMap(bool on, uint32_t stage, int32_t mesh) { SetEffect(Effect::SphereMap, on, stage, mesh); }
void CModel::SetTextureAnimation(bool on, int32_t mesh) { SetEffect(Effect::TextureAnimation, on, 0, mesh); }

void CModel::SetExtraValue(uint32_t value, int32_t mesh) {
    ForMeshes(mesh, [value](CMesh* m) { m->SetExtraValue(value); });
}

void CModel::ApplySoftwareLighting(int32_t mesh) {
    // Uses m_world as it stands at the call, so the model must be placed first.
    ForMeshes(mesh, [this](CMesh* m) { m->ApplySoftwareLighting(m_world); });
}

void CModel::SetDiffuse(float a, float r, float g, float b, int32_t mesh) {
    // The arguments come alpha first but the colour structure holds alpha last: (1, 0.5, 0.2, 0)
    // is stored as {0.5, 0.2, 0, 1}.
    SetColour(&gfx::D3DMATERIAL9::Diffuse, {r, g, b, a}, mesh);
}

void CModel::SetEmissive(float a, float r, float g, float b, int32_t mesh) {
    SetColour(&gfx::D3DMATERIAL9::Emissive, {r, g, b, a}, mesh);
}

void CModel::SetColour(gfx::D3DCOLORVALUE gfx::D3DMATERIAL9::*field, gfx::D3DCOLORVALUE colour, int32_t mesh) {
    ForMeshes(mesh, [=](CMesh* m) {
        ForMaterials(m, -1, [=](CMaterial* material) {
            gfx::D3DMATERIAL9 value;
            // Reads the whole material first so that writing it back changes only the field the
            // member pointer names.
            material->GetMaterial(&value);
            value.*field = colour;
            material->SetMaterial(value);
        });
    });
}

void CModel::SetPrelit(bool on) {
    for (CMesh* mesh : m_meshes) {
        // The vertex kinds are set before UpdateBuffer so that the update works from the new
        // choice.
        mesh->SetVertexKinds(on ? CMesh::FIELD_VERTEX : CMesh::BASIC_VERTEX);
        mesh->UpdateBuffer();
    }
}

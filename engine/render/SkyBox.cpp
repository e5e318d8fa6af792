/*
 * Builds an inward-facing cube as a one-frame model and draws it centred on the camera, so that
 * its faces never come nearer. Creation fills one vertex and index list for all six faces, then
 * hangs one material and one image on each face in the same order. Drawing borrows the camera's
 * far distance, and the viewport's depth range when the sky goes behind the scene, and puts them
 * back afterwards.
 */
#include "engine/render/SkyBox.h"

#include <cstdio>
#include <cstring>

#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/Frame.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderBanner.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"

namespace {

struct FaceVertex {
    float x, y, z, u, v;
};

// Four corners per face in units of the half side, and the face's normal (pointing in).
struct Face {
    FaceVertex corners[4];
    float normal[3];
};

// Corners run in two rows, 0 and 1 then 2 and 3. Faces share no corners, since each needs its own
// normal and image coordinates.
constexpr Face kFaces[6] = {
    {{{-1, 1, -1, 1, 0}, {1, 1, -1, 0, 0}, {-1, -1, -1, 1, 1}, {1, -1, -1, 0, 1}}, {0, 0, 1}},
    {{{-1, 1, 1, 1, 0}, {-1, 1, -1, 0, 0}, {-1, -1, 1, 1, 1}, {-1, -1, -1, 0, 1}}, {1, 0, 0}},
    {{{1, 1, 1, 1, 0}, {-1, 1, 1, 0, 0}, {1, -1, 1, 1, 1}, {-1, -1, 1, 0, 1}}, {0, 0, -1}},
    {{{1, 1, -1, 1, 0}, {1, 1, 1, 0, 0}, {1, -1, -1, 1, 1}, {1, -1, 1, 0, 1}}, {-1, 0, 0}},
    {{{-1, 1, 1, 0, 1}, {1, 1, 1, 1, 1}, {-1, 1, -1, 0, 0}, {1, 1, -1, 1, 0}}, {0, -1, 0}},
    {{{1, -1, 1, 1, 0}, {-1, -1, 1, 0, 0}, {1, -1, -1, 1, 1}, {-1, -1, -1, 0, 1}}, {0, 1, 0}},
};

}  // namespace

CSkyBox::CSkyBox(CY3DVisualContext* context) : CModel(context), m_skyContext(context) {}

CSkyBox::~CSkyBox() = default;

void CSkyBox::Create(const char* prefix, float h) {
    auto* frame = new CFrame(m_skyContext, 100001);
    frame->SetName("Frame_SkyBox");
    AdoptRootFrame(frame);
    SetModelName("Frame_SkyBox");
    auto* mesh = new CMesh(m_skyContext);
    mesh->SetName("Mesh_SkyBox");
    mesh->SetVertexKinds(CMesh::BASIC_VERTEX);
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    for (int32_t k = 0; k < 6; ++k) {
        for (const FaceVertex& c : kFaces[k].corners) {
            MeshVertex v;
            std::memset(&v, 0, sizeof v);
            v.position[0] = c.x * h;
            v.position[1] = c.y * h;
            v.position[2] = c.z * h;
            std::memcpy(v.normal, kFaces[k].normal, sizeof v.normal);
            v.diffuse = 0xFFFFFFFF;
            v.tex0[0] = v.tex1[0] = c.u;
            v.tex0[1] = v.tex1[1] = c.v;
            vertices.push_back(v);
        }
        // Face 1 starts at vertex 4 and gets the indices 4, 6, 5 and 5, 6, 7. In Direct3D's
        // left-handed space this order is clockwise seen from inside the cube, which the culling
        // mode in DrawAt keeps.
        const uint16_t b = uint16_t(4 * k);
        for (uint16_t i : {b, uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 3)})
            indices.push_back(i);
        auto* material = new CMaterial(m_skyContext);
        // Six indices a face: face 2 starts at index 12 and has two triangles.
        material->SetSubset(uint32_t(6 * k), 2);
        mesh->AddMaterial(material);
    }
    mesh->SetVertices(std::move(vertices), std::move(indices));
    mesh->CalcBounds();
    AdoptMesh(mesh);
    frame->SetMesh(mesh);
    TextureMgr* textures = m_skyContext ? m_skyContext->GetTextureMgr() : nullptr;
    CMaterial* material = mesh->GetFirstMaterial();
    // Relies on the material list keeping the order of adding, so that material k is still face k.
    for (int32_t k = 0; k < 6 && material; ++k, material = static_cast<CMaterial*>(material->GetNext())) {
        DebugPrint("\n        SetTexture to SkyBox(%i)", k);
        char name[260];
        // The prefix "sky" gives "sky_03.dds" for face 0, because kFaceImages[0] is 3. A name that
        // does not fit is skipped, not cut short.
        int n = std::snprintf(name, sizeof name, "%s_0%d.dds", prefix, kFaceImages[k]);
        if (!textures || n < 0 || size_t(n) >= sizeof name) continue;
        CTexture* texture = textures->CreateTexture(name, true, false);
        if (!texture) continue;
        material->SetTexture(0, texture, 1);
        texture->Release();
    }
    SetEmissive(255.0f, 255.0f, 255.0f, 255.0f);
    mesh->UpdateBuffer();
    SetCullingEnabled(false);
    SetFog(false, -1);
    ResetChannels(1);
}

void CSkyBox::SetEmissive(float a, float r, float g, float b) {
    for (int32_t m = 0; m < GetMeshCount(); ++m)
        for (CRefObject* o = GetMesh(m)->GetFirstMaterial(); o; o = o->GetNext()) {
            auto* material = static_cast<CMaterial*>(o);
            gfx::D3DMATERIAL9 value;
            material->GetMaterial(&value);
            // The arguments come alpha first, while the stored colour is red first. The rest of
            // the material is read and written back unchanged.
            value.Emissive = {r, g, b, a};
            material->SetMaterial(value);
        }
}

void CSkyBox::SetColor(const uint8_t colour[4]) {
    SetEmissive(colour[3] / 255.0f, colour[2] / 255.0f, colour[1] / 255.0f, colour[0] / 255.0f);
}

void CSkyBox::Draw() { DrawAt(false); }

void CSkyBox::DrawBehind() { DrawAt(true); }

// Behind what is drawn: depth-tested at the far depth (every depth squeezed to 1), so only the
// pixels nothing covers are filled and the rasteriser skips the rest. In front: depth off.
void CSkyBox::DrawAt(bool behind) {
    CameraMgr* cameras = m_skyContext ? m_skyContext->GetCameraMgr() : nullptr;
    CCamera* camera = cameras ? cameras->GetCamera() : nullptr;
    gfx::Device* device = m_skyContext ? m_skyContext->GetDevice() : nullptr;
    if (!camera || !device) return;
    const float far = camera->GetFar();
    // With no height offset a corner lies 1.732 * h from the eye, so a half side up to about 577
    // stays inside this far plane whichever way the camera turns.
    camera->SetFar(1000.0f);
    cameras->SetCamera(camera);
    const CVector3* eye = camera->GetPosition();
    // Starting from a reset transform keeps the last frame's move from adding to this one.
    ResetTransform();
    Move(eye->x, eye->y + m_heightOffset, eye->z);
    UpdateMatrix();
    gfx::D3DVIEWPORT9 viewport = {};
    device->GetViewport(&viewport);
    if (behind) {
        gfx::D3DVIEWPORT9 farthest = viewport;
        farthest.MinZ = farthest.MaxZ = 1.0f;
        device->SetViewport(&farthest);
    }
    m_skyContext->SetRenderState(gfx::D3DRS_LIGHTING, 0);
    m_skyContext->SetRenderState(gfx::D3DRS_ZENABLE, behind ? 1 : 0);
    m_skyContext->SetRenderState(gfx::D3DRS_ZWRITEENABLE, 0);
    // The squeezed sky has depth exactly 1, so the test must accept equality to fill pixels still
    // at the far depth; anything nearer rejects it.
    if (behind) m_skyContext->SetRenderState(gfx::D3DRS_ZFUNC, gfx::D3DCMP_LESSEQUAL);
    m_skyContext->SetRenderState(gfx::D3DRS_CULLMODE, gfx::D3DCULL_CCW);
    m_skyContext->SetRenderState(gfx::D3DRS_ALPHABLENDENABLE, 0);
    for (int32_t m = 0; m < GetMeshCount(); ++m) GetMesh(m)->Draw(*GetWorldMatrix());
    if (behind) device->SetViewport(&viewport);
    // What is drawn after the sky uses the camera's own projection again.
    camera->SetFar(far);
    cameras->SetCamera(camera);
}

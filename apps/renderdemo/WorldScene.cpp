/*
 * Draws a small landscape with a sky, a tower and one directional light. The constructor sets up
 * camera and light first, then MakeWorld writes the scenery files to disk and loads them back
 * through the model manager. Draw uses land, sky and model without testing them, so IsReady must
 * be true before it is called. Its order matters: sky first, then a fresh depth buffer, then
 * ground and tower.
 */
#include "WorldScene.h"

#include <cstdio>
#include <cstring>

#include "apps/mkdata/ModelSteps.h"
#include "apps/mkdata/WorldSteps.h"
#include "engine/core/MathTable.h"
#include "engine/core/Matrix.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/LandScape.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/LightMgr.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/SkyBox.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/D3D9Constants.h"

using namespace gfx;

namespace {

constexpr int kSide = 256;
constexpr float kHeightScale = 153.0f;
// Where the box stands and where the camera looks from, in world units.
constexpr float kModelX = 512.0f, kModelZ = 420.0f;

}  // namespace

WorldScene::WorldScene(CY3DVisualContext& context) : m_context(context) {
    InitMathTables();
    SetUpView();
    m_ready = MakeWorld();
}

WorldScene::~WorldScene() {
    // The members are null if construction stopped early. The light goes back through its manager,
    // unlike the others.
    if (m_model) m_model->Release();
    if (m_land) m_land->Release();
    if (m_sky) m_sky->Release();
    if (m_camera) m_camera->Release();
    if (m_light) m_context.GetLightMgr()->ReleaseLight(m_light);
}

bool WorldScene::MakeWorld() {
    const auto folder = platform::GetProgramFolder() / "World";
    BoxModelDesc box;
    box.name = "Tower";
    box.width = 12, box.height = 30, box.depth = 12;
    box.colour = 0xFFC04030;
    // The files must exist before the Create calls below, whose names point to the same World
    // folder.
    if (!WriteMapScenery(folder, kSide) || !WriteBoxModel(folder / "Tower.yxf", box)) return false;

    LandScapeDesc desc;
    std::strcpy(desc.heightMap, "World\\Landscape\\Heightmap.raw");
    std::strcpy(desc.tilePrefix, "World\\Landscape\\T");
    std::strcpy(desc.detailTexture, "World\\Landscape\\Detail.dds");
    desc.heightScale = kHeightScale;
    CModelMgr* models = m_context.GetModelMgr();
    m_land = models->CreateLandScape(desc);
    if (!m_land) return false;
    for (int32_t i = 0; i < m_land->GetMeshCount(); ++i) m_land->GetMesh(i)->GetShaderKey()->fog = 1;
    m_land->SetCullingEnabled(false);
    m_land->CalcBoundingBox();
    m_sky = models->CreateSkyBox("World\\SkyBox\\Sky");

    ModelDesc request;
    std::strcpy(request.name, "World\\Tower.yxf");
    m_model = models->CreateModel(request);
    if (!m_model) return false;
    m_model->ResetTransform();
    // Needs the loaded terrain: its height at the tower's x and z becomes the tower's y.
    m_model->Move(kModelX, m_land->GetHeightAt(kModelX, kModelZ, nullptr), kModelZ);
    m_model->UpdateMatrix();
    return m_sky != nullptr;
}

void WorldScene::SetUpView() {
    m_camera = m_context.GetCameraMgr()->CreateCamera();
    m_camera->SetPerspective(60, 1.0f, 1000.0f, 0);
    // Eye and target share x = 512, so the view runs straight along z: the tower is 220 ahead and
    // the target 120 beyond it.
    CVector3 eye(512.0f, 190.0f, 200.0f), target(kModelX, 60.0f, kModelZ + 120.0f);
    m_camera->LookAt(&eye, &target, nullptr);
    m_camera->Update();
    m_context.GetCameraMgr()->SetCamera(m_camera);
    LightMgr* lights = m_context.GetLightMgr();
    m_light = lights->CreateLight(3);
    CVector3 direction(-0.4f, -1.0f, 0.6f);
    m_light->SetDirection(&direction);
    const float sun[4] = {1.0f, 0.96f, 0.88f, 1.0f};
    m_light->SetDiffuse(sun);
    m_light->SetEnable(1);
    lights->SetAmbient(0xFF606870);
}

void WorldScene::Draw() {
    m_context.SetClearColor(0xFF000000);
    m_context.SetClearZ(1.0f);
    m_context.ClearScreen();
    m_context.ClearZBuffer();
    m_context.GetCameraMgr()->SetCamera(m_camera);
    for (uint32_t stage = 0; stage < 2; ++stage) {
        m_context.SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        m_context.SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    // Fog is complete at 1000, the camera's far distance, so terrain fades out instead of ending
    // at a visible edge; at 750 it is half.
    m_context.SetFog(D3DFOG_LINEAR, 0xB0C4D8, 500.0f, 1000.0f, 0.0f);
    m_context.SetFogEnable(true);
    m_sky->Draw();
    // Discards the depth the sky may have left, so it cannot hide the ground.
    m_context.ClearZBuffer();
    m_land->Draw();
    m_context.SetRenderState(D3DRS_ZENABLE, 1);
    m_context.SetRenderState(D3DRS_ZWRITEENABLE, 1);
    m_model->Draw(true);
}

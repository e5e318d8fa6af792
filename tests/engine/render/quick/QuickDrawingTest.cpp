// The quicker drawing orders give the picture of the plain ones: the sky drawn behind the
// scene after it (on real OpenGL, SDL_VIDEODRIVER=offscreen in the test run), and terrain
// patches drawn near to far.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/LandScape.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/SkyBox.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "tests/engine/render/mesh/MeshFixture.h"
#include "tests/support/TempFolder.h"

using namespace gfx;

namespace {

// The whole back buffer, row by row, as 0xRRGGBB.
std::vector<uint32_t> Picture(Device& device) {
    std::vector<uint32_t> pixels;
    Surface* back = nullptr;
    if (FAILED(device.GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return pixels;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        for (uint32_t y = 0; y < back->GetHeight(); ++y)
            for (uint32_t x = 0; x < back->GetWidth(); ++x) {
                uint32_t value = 0;
                std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch + x * 4, 4);
                pixels.push_back(value & 0xFFFFFF);
            }
        back->UnlockRect();
    }
    back->Release();
    return pixels;
}

class SkyBehindTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!f.window->Get()) GTEST_SKIP() << "no OpenGL window";
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.fullScreen = 0;
        ASSERT_TRUE(f.Initialize(desc));
        ASSERT_TRUE(f.context->BeginRender());
        CCamera* camera = f.context->GetCameraMgr()->CreateCamera();
        camera->SetPerspective(60, 1, 1000, 0);
        const CVector3 eye(0, 0, 0), target(0, 0, 10);
        camera->LookAt(&eye, &target, nullptr);
        camera->Update();
        f.context->GetCameraMgr()->SetCamera(camera);  // the manager releases it
        sky = f.context->GetModelMgr()->CreateSkyBox("NoSuchSky");  // untextured: white faces
        ASSERT_NE(sky, nullptr);
        std::vector<MeshVertex> v;
        std::vector<uint16_t> i;
        SquareInto(&v, &i, 2.0f, 5.0f, 0xFFFF0000);
        square = MakeMesh(f.context.get(), v, i);
        square->GetShaderKey()->lighting = 0;
        square->GetShaderKey()->fog = 0;
        world.Identity();
    }
    void TearDown() override {
        if (square) square->Release();
        if (sky) sky->Release();
    }
    void Clear() {
        f.context->SetClearColor(0xFF000000);
        f.context->SetClearZ(1.0f);
        f.context->ClearScreen();
        f.context->ClearZBuffer();
    }
    void DrawSquare() {
        f.context->SetRenderState(D3DRS_ZENABLE, 1);
        f.context->SetRenderState(D3DRS_ZWRITEENABLE, 1);
        f.context->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        square->Draw(world);
    }

    ContextFixture f{false};
    CSkyBox* sky = nullptr;
    CMesh* square = nullptr;
    CMatrix world;
};

// Sky first with the depth test off and then the square, or the square and then the sky
// behind it: the same pixels, the sky around the square, and the device's viewport as it was.
TEST_F(SkyBehindTest, SkyDrawnBehindGivesThePictureOfTheSkyDrawnFirst) {
    Clear();
    sky->Draw();
    DrawSquare();
    const std::vector<uint32_t> first = Picture(*f.context->GetDevice());
    Clear();
    DrawSquare();
    sky->DrawBehind();
    const std::vector<uint32_t> behind = Picture(*f.context->GetDevice());

    ASSERT_EQ(first.size(), size_t(ContextFixture::kWindowWidth) * ContextFixture::kWindowHeight);
    EXPECT_EQ(first.front(), 0xFFFFFFu);  // sky in the corner
    EXPECT_EQ(first[first.size() / 2 + ContextFixture::kWindowWidth / 2], 0xFF0000u);  // square in the middle
    size_t differing = 0;
    for (size_t k = 0; k < first.size(); ++k) differing += first[k] != behind[k] ? 1 : 0;
    EXPECT_EQ(differing, 0u);

    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(f.context->GetDevice()->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.MinZ, 0.0f);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
}

// A height image of side x side samples rising to the far corner.
std::string SlopeImage(int side) {
    std::string bytes(size_t(side) * side * 2, '\0');
    for (int k = 0; k < side * side; ++k) {
        const uint16_t s = uint16_t((k / side + k % side) * 40);
        bytes[size_t(k) * 2] = char(s & 0xFF);
        bytes[size_t(k) * 2 + 1] = char(s >> 8);
    }
    return bytes;
}

// Near to far or in the tree's order, the same patches are drawn, from any place of the eye.
TEST(QuickTerrain, PatchesDrawnNearToFarAreThePatchesOfTheTreeOrder) {
    ContextFixture f;
    ASSERT_TRUE(f.Initialize(ContextFixture::GameDesc()));
    CTempFolder folder;
    platform::SetProgramFolder(folder.Path());
    folder.Write("Landscape/Heightmap.raw", SlopeImage(768));  // 12 x 12 patches: quarters of odd size
    LandScapeDesc desc;
    std::strncpy(desc.heightMap, "Landscape\\heightmap.raw", sizeof desc.heightMap - 1);
    std::strncpy(desc.tilePrefix, "T", sizeof desc.tilePrefix - 1);
    desc.heightScale = 400.0f;
    CLandScape* land = f.context->GetModelMgr()->CreateLandScape(desc);
    ASSERT_NE(land, nullptr);
    const int32_t patches = land->GetPatchCount() * land->GetPatchCount();
    const CVector3 eyes[] = {{100, 300, 100}, {3000, 300, 200}, {1500, 600, 2900}, {2900, 300, 2900}};
    for (const CVector3& eye : eyes) {
        SCOPED_TRACE(eye.x + eye.z);
        CCamera* camera = f.context->GetCameraMgr()->CreateCamera();
        camera->SetPerspective(60, 1, 5000, 0);
        const CVector3 target(1536, 0, 1536);
        camera->LookAt(&eye, &target, nullptr);
        camera->Update();
        f.context->GetCameraMgr()->SetCamera(camera);
        std::vector<std::vector<uint8_t>> shown;
        for (bool quick : {false, true}) {
            f.context->SetQuickDrawing(quick);
            const uint32_t drawsBefore = f.record.draws;
            land->Draw();
            shown.emplace_back(land->GetPatchVisibility(), land->GetPatchVisibility() + patches);
            EXPECT_EQ(f.record.draws - drawsBefore, uint32_t(land->GetVisiblePatchCount()));
        }
        EXPECT_GT(land->GetVisiblePatchCount(), 0);
        EXPECT_EQ(shown[0], shown[1]);
    }
    land->Release();
    platform::SetProgramFolder({});
}

}  // namespace

// A model's frames are drawn in their list order, with the quick drawing too: a decal lying on
// its hull's plane, in a later frame whose origin is nearer the eye, shows over the hull (on
// real OpenGL, SDL_VIDEODRIVER=offscreen in the test run).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/PixelProbe.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/engine/render/model/ModelTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace model_test;

namespace {

// A square of side 2 * half at (x, y, z) facing -z, as 44-byte vertex records.
std::vector<uint8_t> Square(float half, float z) {
    const float corners[4][2] = {{-half, -half}, {-half, half}, {half, -half}, {half, half}};
    std::vector<uint8_t> bytes;
    for (const auto& c : corners) {
        float v[11] = {c[0], c[1], z, 0, 0, -1, 0, 0, 0, 0, 0};
        const uint32_t white = 0xFFFFFFFF;
        std::memcpy(&v[6], &white, 4);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(v);
        bytes.insert(bytes.end(), p, p + sizeof v);
    }
    return bytes;
}

// One level of a square mesh that shines in its own colour.
CModelCache::Group SquareGroup(float half, float z, float red, float green) {
    CModelCache::Level level = MakeLevel(kBasic, 0, "NONE");
    level.vertices = Square(half, z);
    level.materials[0].material.Diffuse = {0, 0, 0, 1};
    level.materials[0].material.Emissive = {red, green, 0, 1};
    level.boxMin[0] = level.boxMin[1] = -half;
    level.boxMax[0] = level.boxMax[1] = half;
    level.boxMin[2] = level.boxMax[2] = z;
    level.radius = half * 1.5f;
    CModelCache::Group group;
    group.levels = {level};
    return group;
}

// The root, a red 8 x 8 hull in frame 1 on the plane z = 0 and a green 2 x 2 decal in frame 2:
// the decal's frame stands 4 nearer the eye and its square 4 behind it, on the hull's plane.
void FillHullAndDecal(CModelCache& image) {
    image.Clear();
    CModelCache::Frame root, hull, decal;
    SetText(root.name, sizeof root.name, "root");
    root.matrix.Identity();
    SetText(hull.name, sizeof hull.name, "hull");
    hull.parent = 0;
    hull.mesh = 0;
    hull.matrix.Identity();
    SetText(decal.name, sizeof decal.name, "decal");
    decal.parent = 0;
    decal.mesh = 1;
    decal.matrix.Identity();
    decal.matrix.Set(4, 3, -4.0f);  // z
    image.frames = {root, hull, decal};
    image.groups = {SquareGroup(4, 0, 1, 0), SquareGroup(1, 4, 0, 1)};
    image.SetValid(true);
}

class FrameOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!f.window->Get()) GTEST_SKIP() << "no OpenGL window";
        platform::SetProgramFolder(folder.Path());
        std::filesystem::create_directories(folder.Path() / "Data" / "Model");
        ASSERT_TRUE(f.StartWindowedScene());
        CCamera* camera = f.context->GetCameraMgr()->CreateCamera();
        // Depths of the plane come out the same from either frame: every step is exact in
        // floating point (projection factors 2 and -16).
        camera->SetPerspective(60, 8, 16, 0);
        const CVector3 eye(0, 0, -12), target(0, 0, 0);
        camera->LookAt(&eye, &target, nullptr);
        camera->Update();
        f.context->GetCameraMgr()->SetCamera(camera);
        camera->Release();
    }
    void TearDown() override { platform::SetProgramFolder({}); }

    // Red and green pixels of the model drawn on black, the depth test passing equal depths.
    std::pair<int, int> Draw(CModel* model) {
        f.context->SetClearColor(0xFF000000);
        f.context->SetClearZ(1.0f);
        f.context->ClearScreen();
        f.context->ClearZBuffer();
        f.context->SetRenderState(gfx::D3DRS_ZENABLE, 1);
        f.context->SetRenderState(gfx::D3DRS_ZFUNC, gfx::D3DCMP_LESSEQUAL);
        f.context->SetRenderState(gfx::D3DRS_ALPHABLENDENABLE, 0);
        model->Draw(true);
        std::pair<int, int> counts{0, 0};
        for (uint32_t rgb : gfx::ReadBackBufferRect(*f.context->GetDevice(), 0, 0, ContextFixture::kWindowWidth,
                                                    ContextFixture::kWindowHeight)) {
            const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF;
            counts.first += r > 200 && g < 50 ? 1 : 0;
            counts.second += g > 200 && r < 50 ? 1 : 0;
        }
        return counts;
    }

    CTempFolder folder;
    ContextFixture f{false};
};

TEST_F(FrameOrderTest, CoplanarDecalShowsOverItsHull) {
    CModelCache image;
    FillHullAndDecal(image);
    ASSERT_TRUE(image.Write("Data\\Model\\decal.yxf"));
    ModelDesc desc;
    std::strncpy(desc.name, "Data\\Model\\decal.yxf", sizeof desc.name - 1);
    CModel* model = f.context->GetModelMgr()->CreateModel(desc);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetFrameCount(), 3);
    const CVector3 origin(0, 0, 0);
    model->SetPosition(&origin);  // places the frames
    model->SetCullingEnabled(false);
    model->SetFrameDrawFlag(false, 1);
    const int decalAlone = Draw(model).second;
    model->SetFrameDrawFlag(true, 1);
    EXPECT_GT(decalAlone, 0);
    for (bool quick : {true, false}) {
        SCOPED_TRACE(quick ? "quick drawing" : "plain drawing");
        f.context->SetQuickDrawing(quick);
        const auto [red, green] = Draw(model);
        EXPECT_EQ(green, decalAlone);
        EXPECT_GT(red, 10 * green);
    }
    model->Release();
}

}  // namespace

// Frame bracket, lost device, fade and 2D passes and screenshots on the recording backend.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "ContextFixture.h"
#include "engine/core/MathTable.h"
#include "engine/core/Vector3.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMgr.h"
#include "platform/d3dx/Math.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/VertexBuffer.h"

using namespace gfx;

namespace {

class FrameTest : public ::testing::Test {
protected:
    FrameTest() { platform::SetProgramFolder(::testing::TempDir()); }
    ~FrameTest() override { platform::SetProgramFolder({}); }
    void Start(bool fullScreen) {
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.fullScreen = fullScreen;
        ASSERT_TRUE(f.Initialize(desc));
        f.ForgetCalls();
    }
    uint32_t DeviceRenderState(uint32_t state) {
        uint32_t value = 0;
        f.context->GetDevice()->GetRenderState(state, &value);
        return value;
    }
    std::string TempPath(const char* name) { return ::testing::TempDir() + name; }
    static std::vector<uint8_t> ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    ContextFixture f;
};

TEST_F(FrameTest, LostDeviceIsResetOnceItCanBe) {
    Start(true);
    EXPECT_TRUE(f.context->BeginRender());
    EXPECT_FALSE(f.context->BeginRender());  // already in a scene
    f.context->AddTriangleCount(12);
    EXPECT_TRUE(f.context->EndRender());
    EXPECT_EQ(f.context->GetTriangleCount(), 0u);

    f.context->SetRenderState(D3DRS_LIGHTING, 1);
    f.record.presentResult = D3DERR_DEVICELOST;
    f.record.cooperativeResult = D3DERR_DEVICELOST;
    EXPECT_FALSE(f.context->Present());
    EXPECT_TRUE(f.context->IsDeviceLost());
    EXPECT_FALSE(f.context->Present());
    EXPECT_EQ(f.record.resets, 0u);

    f.record.cooperativeResult = D3DERR_DEVICENOTRESET;
    EXPECT_TRUE(f.context->Present());
    EXPECT_FALSE(f.context->IsDeviceLost());
    EXPECT_EQ(f.record.resets, 1u);
    // The reset device is brought back to the context's settings, and its caches agree.
    EXPECT_EQ(DeviceRenderState(D3DRS_CULLMODE), D3DCULL_NONE);
    EXPECT_EQ(DeviceRenderState(D3DRS_LIGHTING), 0u);
    f.ForgetCalls();
    f.context->SetRenderState(D3DRS_LIGHTING, 1);
    EXPECT_TRUE(f.Called("SetRenderState(137,0x1)"));

    // Other failures of Present do not count as lost.
    f.record.presentResult = D3DERR_INVALIDCALL;
    EXPECT_TRUE(f.context->Present());
    EXPECT_FALSE(f.context->IsDeviceLost());
}

TEST_F(FrameTest, FadeWritesItsColourAndRestoresFogOn) {
    Start(true);
    EXPECT_TRUE(f.context->DrawFade(0x10, 0x20, 0x30, 0));
    ASSERT_EQ(f.record.draws, 1u);  // drawn also when fully transparent
    uint32_t color;
    std::memcpy(&color, f.record.lastVertices.data() + 16, 4);
    EXPECT_EQ(color, 0x00102030u);
    EXPECT_EQ(f.record.lastState.renderStates[D3DRS_SRCBLEND], D3DBLEND_SRCALPHA);
    EXPECT_EQ(f.record.lastState.renderStates[D3DRS_ZENABLE], 0u);
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), 1u);
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), 1u);
}

// A sprite batch draws from its own buffers; the fade drawn next must not take them for the
// fade quad still bound (nor must it after a bind made on the device behind the context).
TEST_F(FrameTest, FadeAfterOtherBindsDrawsFromTheFadeQuad) {
    constexpr uint32_t kScreenStride = 20;
    // The vertex buffer and stride the last draw read from.
    auto lastStream = [&] {
        return std::pair(f.record.lastState.streams[0].buffer, f.record.lastState.streams[0].stride);
    };
    InitMathTables();
    Start(false);
    ASSERT_TRUE(f.context->DrawFade(0, 0, 0, 128));
    const auto fade = lastStream();
    ASSERT_EQ(fade.second, kScreenStride);

    CSprite* sprite = f.context->GetSpriteMgr()->CreateSprite(4, 1);
    const int32_t rect[4] = {0, 0, 16, 16};
    sprite->AddSprite(rect, 10, 10, 0, true);
    sprite->Draw(0, 65535);
    ASSERT_EQ(lastStream().first, sprite->GetVertexBuffer()) << "the batch drew from its own buffer";
    ASSERT_TRUE(f.context->DrawFade(0, 0, 0, 128));
    EXPECT_EQ(lastStream(), fade);
    sprite->Release();

    VertexBuffer* other = nullptr;
    ASSERT_EQ(f.context->GetDevice()->CreateVertexBuffer(80, 0, 0, D3DPOOL_DEFAULT, &other), D3D_OK);
    f.context->GetDevice()->SetStreamSource(0, other, 0, kScreenStride);
    ASSERT_TRUE(f.context->DrawFade(0, 0, 0, 128));
    EXPECT_EQ(lastStream(), fade);
    other->Release();
}

TEST_F(FrameTest, SubtractiveBlendDrawsWhiteQuadsAroundTheBatch) {
    Start(true);
    f.context->Begin2D(3);
    EXPECT_EQ(f.record.draws, 1u);
    EXPECT_EQ(f.context->GetBlendType(), 2u);
    EXPECT_EQ(f.context->GetTriangleCount(), 2u);
    uint32_t fvf = 0;
    f.context->GetDevice()->GetFVF(&fvf);
    EXPECT_EQ(fvf, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    f.context->End2D();  // blend type is 2 now: nothing
    EXPECT_EQ(f.record.draws, 1u);
    f.context->Begin2D(3);
    f.context->SetBlendMode(3);
    f.context->End2D();
    EXPECT_EQ(f.record.draws, 3u);
    f.context->Begin2D(5);
    EXPECT_EQ(f.record.draws, 3u);
    EXPECT_EQ(DeviceRenderState(D3DRS_SRCBLEND), D3DBLEND_ONE);
}

TEST_F(FrameTest, ScreenshotNeedsACaptureSurface) {
    Start(false);
    EXPECT_FALSE(f.context->SaveScreenShot("none.bmp"));
    std::FILE* file = std::fopen(TempPath("none.bmp").c_str(), "rb");
    EXPECT_EQ(file, nullptr);
    if (file) std::fclose(file);
}

TEST_F(FrameTest, WindowScreenshotIsTheBackBufferAsA24BitBitmap) {
    Start(false);
    f.context->SetClearColor(0xFF102030);
    f.context->ClearScreen();
    ASSERT_TRUE(f.context->CreateCaptureSurface());
    std::string path = TempPath("window.bmp");
    ASSERT_TRUE(f.context->SaveScreenShot("window.bmp"));
    std::vector<uint8_t> bmp = ReadFile(path);
    uint32_t w = ContextFixture::kWindowWidth, h = ContextFixture::kWindowHeight;
    ASSERT_EQ(bmp.size(), 54 + w * h * 3);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[28], 24);
    EXPECT_EQ(bmp[54], 0x30);  // blue, green, red
    EXPECT_EQ(bmp[55], 0x20);
    EXPECT_EQ(bmp[56], 0x10);
    // The capture surface keeps its own surface between screenshots.
    ASSERT_TRUE(f.context->SaveScreenShot("window.bmp"));
    std::remove(path.c_str());
}

TEST_F(FrameTest, FullScreenScreenshotIsTheLastPresentedFrame) {
    Start(true);
    f.context->SetClearColor(0xFF0000FF);
    f.context->ClearScreen();
    f.context->Present();
    f.context->SetClearColor(0xFFFFFFFF);
    f.context->ClearScreen();
    ASSERT_TRUE(f.context->CreateCaptureSurface());
    std::string path = TempPath("full.bmp");
    ASSERT_TRUE(f.context->SaveScreenShot("full.bmp"));
    std::vector<uint8_t> bmp = ReadFile(path);
    ASSERT_EQ(bmp.size(), 54u + 800 * 600 * 3);
    EXPECT_EQ(bmp[54], 0xFF);
    EXPECT_EQ(bmp[55], 0x00);
    std::remove(path.c_str());
}

TEST_F(FrameTest, FailedScreenshotWriteIsReported) {
    Start(false);
    ASSERT_TRUE(f.context->CreateCaptureSurface());
    EXPECT_FALSE(f.context->SaveScreenShot("NoSuchFolder\\shot.bmp"));
    EXPECT_FALSE(f.context->SaveScreenShot("/tmp/shot.bmp")) << "outside the program folder";
    // A folder stands where the file would go: the write cannot complete.
    std::filesystem::create_directory(TempPath("taken.bmp"));
    EXPECT_FALSE(f.context->SaveScreenShot("taken.bmp"));
    std::filesystem::remove_all(TempPath("taken.bmp"));
}

// The rectangle the quick drawing darkens within: it must hold every pixel the triangles reach
// (clipped to the depth range) and stay near them.
TEST(ShadowRectTest, TrianglesOnScreenBoundsTheirClippedPicture) {
    const D3DMATRIX projection = d3dx::MatrixPerspectiveFovLH(1.5707964f, 1.0f, 1.0f, 100.0f);
    D3DVIEWPORT9 viewport = {10, 20, 200, 200, 0.0f, 1.0f};
    // With a 90-degree view and the eye at the origin, (x, y, z) lands at x / z, y / z of the
    // half-width from the centre (110, 120); the near plane is at z = 1.
    struct Case {
        const char* name;
        std::vector<CVector3> points;
        bool onScreen;
        RECT rect;
    } cases[] = {
        {"in view", {{-1, -1, 5}, {1, 2, 5}, {0, 0, 10}}, true, {88, 78, 132, 142}},
        {"clipped by the viewport", {{-9, -1, 5}, {-9, 9, 5}, {1, 1, 5}}, true, {10, 20, 132, 142}},
        {"crossing the eye's plane", {{-1, -1, 5}, {1, -1, 5}, {0, -1, -5}}, true, {48, 138, 172, 220}},
        {"behind the eye", {{-1, -1, -5}, {1, 1, -5}, {0, 1, -2}}, false, {}},
        {"beyond the far plane", {{-1, -1, 150}, {1, 1, 150}, {0, 1, 120}}, false, {}},
        {"beside the view", {{-40, -1, 5}, {-40, 1, 5}, {-39, 1, 5}}, false, {}},
        {"two triangles, one in view", {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {-1, -1, 10}, {-2, -1, 10}, {-2, -2, 10}}, true,
         {88, 98, 132, 142}},
        {"empty", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT rect = {};
        ASSERT_EQ(CY3DVisualContext::TrianglesOnScreen(c.points.data(), uint32_t(c.points.size()), projection, viewport,
                                                      &rect),
                  c.onScreen) << rect.left << " " << rect.top << " " << rect.right << " " << rect.bottom;
        if (!c.onScreen) continue;
        // Within a pixel of the corners' pictures two pixels out (rounding may go either way).
        EXPECT_NEAR(rect.left, c.rect.left, 1);
        EXPECT_NEAR(rect.top, c.rect.top, 1);
        EXPECT_NEAR(rect.right, c.rect.right, 1);
        EXPECT_NEAR(rect.bottom, c.rect.bottom, 1);
    }
}

}  // namespace

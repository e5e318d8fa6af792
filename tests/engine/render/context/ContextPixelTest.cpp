// The render context on real OpenGL (SDL_VIDEODRIVER=offscreen in the test run).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ContextFixture.h"
#include "engine/core/Matrix.h"
#include "engine/core/Vector3.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "platform/d3dx/Math.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/PixelProbe.h"
#include "platform/gfx/Surface.h"

using namespace gfx;

namespace {

// The layout must match D3DFVF_XYZRHW | D3DFVF_DIFFUSE: four floats, then a packed ARGB colour.
// Positions are pixels already, so no transform applies to them.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t color;
};

// A model whose shadow volume is one screen rectangle facing the viewer.
class RectShadowModel : public CModel {
public:
    RectShadowModel(Device* device, float left, float top, float right, float bottom)
        : m_device(device), m_rect{left, top, right, bottom} {
        m_visible = true;
    }
    // Lets one model in the list serve several passes. The new rectangle counts from the next
    // DrawShadowVolume.
    void MoveTo(float left, float top, float right, float bottom) {
        m_rect[0] = left;
        m_rect[1] = top;
        m_rect[2] = right;
        m_rect[3] = bottom;
    }
    // The corners run clockwise on the screen, which makes the quad front-facing in Direct3D's
    // default winding, and z is 0, the nearest depth. Unlike TriangleShadowModel, it does not
    // report the volume through AddShadowVolume.
    void DrawShadowVolume() override {
        ScreenVertex quad[4] = {{m_rect[0], m_rect[1], 0, 1, 0}, {m_rect[2], m_rect[1], 0, 1, 0},
                                {m_rect[2], m_rect[3], 0, 1, 0}, {m_rect[0], m_rect[3], 0, 1, 0}};
        m_device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex));
    }

private:
    Device* m_device;
    float m_rect[4];
};

// A model whose shadow volume is a triangle list in view space, counted with the context as
// the shadow meshes count theirs.
class TriangleShadowModel : public CModel {
public:
    TriangleShadowModel(CY3DVisualContext* context, std::vector<CVector3> triangles)
        : m_context(context), m_triangles(std::move(triangles)) {
        m_visible = true;
    }
    // The triangles and world matrix given to AddShadowVolume are the same ones that are drawn. If
    // they differed, the area counted for the quick darkening would no longer cover what the
    // stencil marks.
    void DrawShadowVolume() override {
        Device* device = m_context->GetDevice();
        const D3DMATRIX identity = IdentityMatrix();
        // The visible depth runs from 1 to 100, so test vertices at z -4 and z 400 lie behind the
        // eye and beyond the far plane.
        const D3DMATRIX projection = d3dx::MatrixPerspectiveFovLH(1.5f, 320.0f / 240.0f, 1.0f, 100.0f);
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        CMatrix world;
        world.Identity();
        m_context->SetTransform(D3DTS_WORLD, world);
        m_context->AddShadowVolume(m_triangles.data(), uint32_t(m_triangles.size()), world);
        m_context->SetFVF(D3DFVF_XYZ);
        // The vertices are an unindexed list, so their number must be a multiple of three.
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, uint32_t(m_triangles.size() / 3), m_triangles.data(),
                                sizeof(CVector3));
    }

private:
    CY3DVisualContext* m_context;
    std::vector<CVector3> m_triangles;
};

// Opens a windowed context on real OpenGL with a scene already begun, so a test can draw and read
// pixels at once. Without an OpenGL window the tests are skipped and do not fail.
class ContextPixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!f.window->Get()) GTEST_SKIP() << "no OpenGL window";
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.fullScreen = 0;
        ASSERT_TRUE(f.Initialize(desc));
        ASSERT_TRUE(f.context->BeginRender());
    }

    // The pixel comes back as 0xRRGGBB with no alpha: a clear to 0xFF336699 reads as 0x336699.
    uint32_t Pixel(uint32_t x, uint32_t y) { return ReadBackBufferPixel(*f.context->GetDevice(), x, y); }

    static int Channel(uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); }

    // Each channel within 2 of the expected value.
    static void ExpectNear(uint32_t actual, int r, int g, int b) {
        EXPECT_NEAR(Channel(actual, 16), r, 2);
        EXPECT_NEAR(Channel(actual, 8), g, 2);
        EXPECT_NEAR(Channel(actual, 0), b, 2);
    }

    // Passing false leaves the recording backend out, since a recorder would have no pixels to
    // read back.
    ContextFixture f{false};
};

TEST_F(ContextPixelTest, ClearScreenFillsTheFrame) {
    f.context->SetClearColor(0xFF336699);
    ASSERT_TRUE(f.context->ClearScreen());
    EXPECT_EQ(Pixel(0, 0), 0x336699u);
    EXPECT_EQ(Pixel(ContextFixture::kWindowWidth - 1, ContextFixture::kWindowHeight - 1), 0x336699u);
}

TEST_F(ContextPixelTest, FadeDarkensByItsAlpha) {
    f.context->SetClearColor(0xFFC86432);  // 200, 100, 50
    f.context->ClearScreen();
    ASSERT_TRUE(f.context->DrawFade(0, 0, 0, 128));
    // Blending black with alpha 128 keeps 1 - 128/255, about 0.498, of each channel: 200, 100 and
    // 50 become 100, 50 and 25 after rounding.
    const double keep = 1.0 - 128.0 / 255.0;
    ExpectNear(Pixel(0, 0), int(200 * keep + 0.5), int(100 * keep + 0.5), int(50 * keep + 0.5));
    ExpectNear(Pixel(160, 120), int(200 * keep + 0.5), int(100 * keep + 0.5), int(50 * keep + 0.5));
    // Opaque black blacks out the screen.
    f.context->DrawFade(0, 0, 0, 255);
    EXPECT_EQ(Pixel(319, 239), 0u);
}

TEST_F(ContextPixelTest, StencilShadowDarkensOnlyTheMarkedRegion) {
    f.context->SetClearColor(0xFFC8C8C8);
    f.context->ClearScreen();
    auto* model = new RectShadowModel(f.context->GetDevice(), 100, 50, 200, 150);
    f.context->GetModelMgr()->GetModelList().AddTail(model);
    ASSERT_TRUE(f.context->DrawShadowVolumes());
    EXPECT_EQ(Pixel(150, 100), 0xC8C8C8u);  // the volumes leave no colour
    ASSERT_TRUE(f.context->DrawShadow());
    // The shadow is expected to darken like a black fade of alpha 128: 0xC8 is 200, and 200 *
    // 0.498 rounds to 100.
    const int shaded = int(200 * (1.0 - 128.0 / 255.0) + 0.5);
    // The rectangle covers x from 100 to 199 and y from 50 to 149, as left and top edges belong to
    // a shape and right and bottom ones do not. The probes sit on both sides of each edge, so a
    // shift by one pixel shows.
    ExpectNear(Pixel(100, 50), shaded, shaded, shaded);
    ExpectNear(Pixel(199, 149), shaded, shaded, shaded);
    EXPECT_EQ(Pixel(99, 100), 0xC8C8C8u);
    EXPECT_EQ(Pixel(200, 100), 0xC8C8C8u);
    EXPECT_EQ(Pixel(150, 49), 0xC8C8C8u);
    EXPECT_EQ(Pixel(150, 150), 0xC8C8C8u);
}

// The shadow of a pass counts only its own volumes: the stencil is cleared with the depth buffer
// at a frame's start (quick drawing) or before the volumes (plain), and a second volume pass in
// one frame starts from a clear stencil too.
TEST_F(ContextPixelTest, ShadowPassMarksOnlyItsOwnVolumes) {
    const int shaded = int(200 * (1.0 - 128.0 / 255.0) + 0.5);
    auto* model = new RectShadowModel(f.context->GetDevice(), 10, 10, 60, 60);
    f.context->GetModelMgr()->GetModelList().AddTail(model);
    f.context->SetClearColor(0xFFC8C8C8);
    for (bool quick : {true, false}) {
        SCOPED_TRACE(quick ? "quick" : "plain");
        f.context->SetQuickDrawing(quick);
        // The three rectangles are 50 wide and start 100 apart, so they do not overlap. The third
        // pass runs in the second one's frame, without a ClearZBuffer in between.
        struct Pass {
            bool newFrame;
            float left;
        } passes[] = {{true, 10}, {true, 110}, {false, 210}};
        for (size_t i = 0; i < std::size(passes); ++i) {
            if (passes[i].newFrame) { ASSERT_TRUE(f.context->ClearZBuffer()); }
            // The colour is cleared for each pass, so a dark pixel at another pass's place can
            // only come from a stencil mark left behind, not from darkening done earlier.
            f.context->ClearScreen();
            model->MoveTo(passes[i].left, 10, passes[i].left + 50, 60);
            ASSERT_TRUE(f.context->DrawShadowVolumes());
            ASSERT_TRUE(f.context->DrawShadow());
            for (size_t j = 0; j < std::size(passes); ++j) {
                // Probes the middle of each rectangle: 25 in from its left edge, and y 35, halfway
                // between 10 and 60.
                const uint32_t inside = Pixel(uint32_t(passes[j].left) + 25, 35);
                if (j == i)
                    ExpectNear(inside, shaded, shaded, shaded);
                else
                    EXPECT_EQ(inside, 0xC8C8C8u) << "pass " << i << " shades the volume of pass " << j;
            }
        }
    }
}

// The quick drawing darkens only around the volumes it counted: the frame must match the plain
// order's full-screen darkening pixel for pixel, for volumes in view, crossing the screen's
// edges, reaching behind the eye or beyond the far plane, and none.
TEST_F(ContextPixelTest, QuickShadowDarkensTheSamePixelsAsThePlainOne) {
    // At depth 5 the view reaches about 6.2 to each side and 4.7 up and down (5 * tan 0.75, times
    // 4/3 across). So x -9 and y 9 cross the left and top edges, while x -40 lies wholly outside.
    struct Case {
        const char* name;
        std::vector<CVector3> triangles;
    } cases[] = {
        {"in view", {{-1, -1, 5}, {-1, 1, 5}, {1, 1, 5}, {-1, -1, 5}, {1, 1, 5}, {1, -1, 5}}},
        {"two apart", {{-3, 1, 6}, {-3, 2, 6}, {-2, 2, 6}, {2, -2, 8}, {2, -1, 8}, {3, -1, 8}}},
        {"over the edges", {{-9, -1, 5}, {-9, 9, 5}, {1, 9, 5}}},
        {"behind the eye", {{-1, -1, 5}, {0, 1, -4}, {1, -1, 5}}},
        {"beyond the far plane", {{-1, -1, 50}, {-30, 1, 400}, {1, -1, 50}}},
        {"off screen", {{-40, -1, 5}, {-40, 1, 5}, {-39, 1, 5}}},
    };
    f.context->SetClearColor(0xFFC8C8C8);
    f.context->SetClearZ(1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* model = new TriangleShadowModel(f.context.get(), c.triangles);
        f.context->GetModelMgr()->GetModelList().AddTail(model);
        // Indexed by the quick flag: 0 holds the plain frame, 1 the quick one.
        std::vector<uint32_t> frames[2];
        for (bool quick : {false, true}) {
            f.context->SetQuickDrawing(quick);
            ASSERT_TRUE(f.context->ClearZBuffer());
            f.context->ClearScreen();
            ASSERT_TRUE(f.context->DrawShadowVolumes());
            ASSERT_TRUE(f.context->DrawShadow());
            frames[quick] = ReadBackBufferRect(*f.context->GetDevice(), 0, 0, ContextFixture::kWindowWidth,
                                               ContextFixture::kWindowHeight);
        }
        ASSERT_FALSE(frames[0].empty());
        EXPECT_TRUE(frames[0] == frames[1]);
        // True if at least one pixel lost the background colour. Without this check two untouched
        // frames would also compare equal and the case would prove nothing.
        const bool shaded = std::count(frames[0].begin(), frames[0].end(), 0xC8C8C8u) != ptrdiff_t(frames[0].size());
        EXPECT_EQ(shaded, std::string(c.name) != "off screen");
        // Takes the model out before the next case, which would otherwise draw this volume along
        // with its own.
        f.context->GetModelMgr()->ReleaseModel(model);
    }
}

TEST_F(ContextPixelTest, ScreenshotIsTheFrameAsABottomUpBitmap) {
    f.context->SetClearColor(0xFF0000FF);
    f.context->ClearScreen();
    // A red band over the top quarter.
    ScreenVertex band[4] = {{0, 0, 0, 1, 0xFFFF0000}, {320, 0, 0, 1, 0xFFFF0000}, {320, 60, 0, 1, 0xFFFF0000},
                            {0, 60, 0, 1, 0xFFFF0000}};
    // With blending off and the first stage passing only the diffuse colour, the band lands in the
    // frame as pure red, whatever texture or blend state was set before.
    f.context->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    f.context->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    f.context->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    f.context->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    f.context->GetDevice()->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, band, sizeof(ScreenVertex));
    ASSERT_TRUE(f.context->CreateCaptureSurface());
    std::string path = ::testing::TempDir() + "context_shot.bmp";
    // The shot is saved under a bare file name that is resolved against the program folder.
    // Pointing that folder at the temporary directory makes the file land at the path read below;
    // it is reset straight afterwards.
    platform::SetProgramFolder(::testing::TempDir());
    ASSERT_TRUE(f.context->SaveScreenShot("context_shot.bmp"));
    platform::SetProgramFolder({});
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bmp{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(path.c_str());
    const uint32_t w = 320, h = 240;
    // The 54 bytes are the 14-byte file header and the 40-byte info header. A row takes 320 * 3 =
    // 960 bytes, already a multiple of 4, so the format adds no padding to the rows.
    ASSERT_EQ(bmp.size(), 54 + w * h * 3);
    // Puts the value together byte by byte, because header fields such as the one at offset 2 are
    // not aligned for a 32-bit read.
    auto le32 = [&](size_t at) { return uint32_t(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24); };
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(le32(2), 54 + w * h * 3);
    EXPECT_EQ(le32(10), 54u);
    EXPECT_EQ(le32(14), 40u);
    EXPECT_EQ(le32(18), w);
    // A positive height is what tells a BMP reader that the rows are stored from the bottom up.
    EXPECT_EQ(le32(22), h);
    EXPECT_EQ(bmp[26], 1);
    EXPECT_EQ(bmp[28], 24);
    EXPECT_EQ(le32(30), 0u);
    // First stored row is the bottom one (blue), the last the top one (red); bytes B, G, R.
    EXPECT_EQ(bmp[54 + 0], 0xFF);
    EXPECT_EQ(bmp[54 + 2], 0x00);
    // The top row is stored last: 54 + 239 * 960 = 229494.
    size_t top = 54 + size_t(h - 1) * w * 3;
    EXPECT_EQ(bmp[top + 0], 0x00);
    EXPECT_EQ(bmp[top + 2], 0xFF);
}

TEST(ContextFullScreenPixelTest, FullScreenShotIsThePresentedFrame) {
    ContextFixture f(false);
    if (!f.window->Get()) GTEST_SKIP() << "no OpenGL window";
    ASSERT_TRUE(f.Initialize(ContextFixture::GameDesc()));
    ASSERT_TRUE(f.context->IsFullScreen());
    ASSERT_EQ(f.context->GetWidth(), 800u);
    f.context->SetClearColor(0xFF0080FF);
    f.context->BeginRender();
    f.context->ClearScreen();
    f.context->EndRender();
    // Here the shot is taken after the scene has ended and been presented, where the windowed test
    // above takes it with the scene still open.
    ASSERT_TRUE(f.context->Present());
    ASSERT_TRUE(f.context->CreateCaptureSurface());
    std::string path = ::testing::TempDir() + "context_full.bmp";
    platform::SetProgramFolder(::testing::TempDir());
    ASSERT_TRUE(f.context->SaveScreenShot("context_full.bmp"));
    platform::SetProgramFolder({});
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bmp{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(path.c_str());
    // At 800 pixels a row takes 2400 bytes, again a multiple of 4, so no padding enters the size.
    ASSERT_EQ(bmp.size(), 54u + 800 * 600 * 3);
    // The clear colour 0xFF0080FF has red 00, green 80 and blue FF, which a 24-bit BMP stores as
    // blue, green, red.
    EXPECT_EQ(bmp[54], 0xFF);
    EXPECT_EQ(bmp[55], 0x80);
    EXPECT_EQ(bmp[56], 0x00);
}

}  // namespace

// The OpenGL backend on a hidden window (SDL_VIDEODRIVER=offscreen in the test run).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/HiddenGlWindow.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/PixelProbe.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/VertexBuffer.h"

using namespace gfx;

namespace {

// The tests hard-code coordinates against this size, such as 32 for the middle column and 64 by 48
// for a whole-screen rectangle, so a change here means going through their numbers too.
constexpr uint32_t kWidth = 64, kHeight = 48;

// The member order must match kScreenFvf, position first and packed ARGB colour after it, because
// sizeof(ScreenVertex), 20 bytes, is passed as the stride.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t color;
};
// XYZRHW positions are already in screen pixels, so these vertices bypass the world, view and
// projection transforms.
constexpr uint32_t kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Each test runs on its own window, Direct3D object and device, so render state left by one test
// does not reach the next. Within a test state does persist: the helpers set what they need, and a
// later draw inherits whatever they leave. A test sets state, draws, then reads single pixels back
// through Pixel.
class GlPixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<HiddenGlWindow>(kWidth, kHeight);
        // A skip in SetUp keeps the test body from running, but TearDown still runs, so it has to
        // cope with d3d and device being null.
        if (!window->Get()) GTEST_SKIP() << "no OpenGL window";
        // Set before Direct3D is created and taken back in TearDown, so that it does not stay in
        // force for tests running later in the same process.
        SetAdapterOverride(StandardAdapterConfig(1024, 768));
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS pp = PresentParams();
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window->Get(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
                  D3D_OK);
    }
    // The device goes before the Direct3D object that made it, and the window goes last because
    // the device was created on its handle. The null checks cover a skipped or failed SetUp and a
    // test that has already released the device itself.
    void TearDown() override {
        if (device) device->Release();
        if (d3d) d3d->Release();
        SetAdapterOverride(std::nullopt);
        window.reset();
    }

    // Shared by device creation and by the reset test, so that a reset asks for the same back
    // buffer the device began with.
    D3DPRESENT_PARAMETERS PresentParams() const {
        D3DPRESENT_PARAMETERS pp;
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = window->Get();
        pp.Windowed = 1;
        pp.EnableAutoDepthStencil = 1;
        // Eight stencil bits are what make 0 - 1 come out as 255 in the stencil wrap test.
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        // Present does not wait for the display's refresh.
        pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        return pp;
    }
    // Coordinates count from the top left. The expected values have the form 0x00RRGGBB, so an
    // alpha given to Clear or to a vertex does not appear in them.
    uint32_t Pixel(uint32_t x, uint32_t y) { return ReadBackBufferPixel(*device, x, y); }

    // The corners run clockwise on screen from the top left, and the fan splits them into
    // triangles 0,1,2 and 0,2,3, so the rectangle survives D3DCULL_CCW. Right and bottom are
    // exclusive for whole-number coordinates. A failing ASSERT in here leaves this helper only;
    // the calling test goes on, marked as failed.
    void DrawRect(float left, float top, float right, float bottom, uint32_t color) {
        ScreenVertex quad[4] = {{left, top, 0, 1, color}, {right, top, 0, 1, color},
                                {right, bottom, 0, 1, color}, {left, bottom, 0, 1, color}};
        // Set on each call because the other draw helpers leave their own vertex format on the
        // device.
        device->SetFVF(kScreenFvf);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex)), D3D_OK);
    }

    // Colour from the texture of stage 0 alone: no lighting, no depth test.
    void TextureOnly() {
        device->SetRenderState(D3DRS_LIGHTING, 0);
        device->SetRenderState(D3DRS_ZENABLE, 0);
        // SELECTARG1 passes the first argument through unchanged, so the missing diffuse colour in
        // DrawTexturedRect's vertices does not matter.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    }

    // A screen rectangle textured from (0, 0) at its top left to (1, 1) at its bottom right.
    void DrawTexturedRect(float left, float top, float right, float bottom) {
        // No colour member, in step with the format below, which names only a position and one
        // pair of texture coordinates.
        struct TexVertex {
            float x, y, z, rhw;
            float u, v;
        } quad[4] = {{left, top, 0, 1, 0, 0}, {right, top, 0, 1, 1, 0}, {right, bottom, 0, 1, 1, 1},
                     {left, bottom, 0, 1, 0, 1}};
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TexVertex)), D3D_OK);
    }

    // Clears to black; lighting on, one directional light shining along +z (into the screen).
    void LightFromTheViewer(const D3DCOLORVALUE& materialDiffuse, const D3DCOLORVALUE& lightDiffuse) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        // The clear above leaves the depth buffer alone, so the depth test is turned off to keep
        // old depths from hiding the quad.
        device->SetRenderState(D3DRS_ZENABLE, 0);
        device->SetRenderState(D3DRS_LIGHTING, 1);
        // Zeroing leaves ambient, specular and emissive black, so the result is the product of
        // material diffuse and light diffuse alone.
        D3DMATERIAL9 material = {};
        material.Diffuse = materialDiffuse;
        device->SetMaterial(&material);
        D3DLIGHT9 light = {};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = lightDiffuse;
        // The direction is the way the light travels. Against DrawLitQuad's normals of (0, 0, -1)
        // the angle factor is 1, so the quad gets the full product of the two colours.
        light.Direction = {0, 0, 1};
        device->SetLight(0, &light);
        device->LightEnable(0, 1);
    }

    // A whole-screen quad at z 0.5 (identity transforms) whose normals face the eye, untextured.
    void DrawLitQuad() {
        struct LitVertex {
            float x, y, z, nx, ny, nz;
        } quad[4] = {{-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1}};
        device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
        device->SetTexture(0, nullptr);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(LitVertex)), D3D_OK);
    }

    // Takes colour and alpha straight from the vertex, so a texture still bound to stage 0 has no
    // say. Lighting must be off for the transformed vertices that carry a colour but no normal.
    // Depth test and culling are left to the caller.
    void UseDiffuseOnly() {
        device->SetRenderState(D3DRS_LIGHTING, 0);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    }

    std::unique_ptr<HiddenGlWindow> window;
    // Each of these two pointers holds one reference, released in TearDown; null means not created
    // or already released.
    Direct3D* d3d = nullptr;
    Device* device = nullptr;
};

// OpenGL's own clear obeys the colour, depth and stencil write masks, while a Direct3D clear
// ignores them, so the backend has to open the masks around it. With the colour mask still closed
// the pixels below would not turn 0x336699.
TEST_F(GlPixelTest, ClearOpensTheWriteMasksAndKeepsToTheViewport) {
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    device->SetRenderState(D3DRS_STENCILWRITEMASK, 0);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF336699, 1.0f, 0),
              D3D_OK);
    EXPECT_EQ(Pixel(0, 0), 0x336699u);
    EXPECT_EQ(Pixel(kWidth - 1, kHeight - 1), 0x336699u);

    // X 8, Y 4, width 16 and height 8 cover columns 8 to 23 and rows 4 to 11. The reads take two
    // opposite corners inside and the pixels just left, right and below. A viewport counted from
    // the bottom, as OpenGL does, would land on rows 36 to 43 instead.
    D3DVIEWPORT9 vp{8, 4, 16, 8, 0, 1};
    device->SetViewport(&vp);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    EXPECT_EQ(Pixel(8, 4), 0xFF0000u);
    EXPECT_EQ(Pixel(23, 11), 0xFF0000u);
    EXPECT_EQ(Pixel(7, 4), 0x336699u);
    EXPECT_EQ(Pixel(24, 11), 0x336699u);
    EXPECT_EQ(Pixel(8, 12), 0x336699u);
}

// OpenGL's clear obeys the scissor test, so the backend has to lift it for the clear and have it
// back for the next draw. The loop runs twice to catch a rectangle lost after a clear.
TEST_F(GlPixelTest, ScissorRectLimitsDrawingButNotClears) {
    UseDiffuseOnly();
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Right and bottom are exclusive: the rectangle holds columns 10 to 29 and rows 5 to 19.
    const RECT rect{10, 5, 30, 20};
    ASSERT_EQ(device->SetScissorRect(&rect), D3D_OK);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    // A clear between draws neither obeys the rectangle nor loses it.
    for (uint32_t color : {0xFFFF0000u, 0xFF00FF00u}) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        EXPECT_EQ(Pixel(0, 0), 0u);
        DrawRect(0, 0, kWidth, kHeight, color);
        const uint32_t rgb = color & 0xFFFFFF;
        // Two opposite corners inside the rectangle, then one pixel past its left, right, top and
        // bottom edge in that order.
        const struct {
            uint32_t x, y, expected;
        } cases[] = {{10, 5, rgb}, {29, 19, rgb}, {9, 5, 0}, {30, 19, 0}, {10, 4, 0}, {29, 20, 0}};
        for (const auto& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    // With the test off the rectangle is still set but must no longer limit anything, so both far
    // corners of the screen take the new colour.
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
    DrawRect(0, 0, kWidth, kHeight, 0xFF0000FF);
    EXPECT_EQ(Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(Pixel(kWidth - 1, kHeight - 1), 0x0000FFu);
}

// Direct3D 9 puts pixel centres on whole coordinates and OpenGL puts them on halves, so the
// backend must shift pretransformed vertices by half a pixel. Being off by that half shows up here
// as a row or column too many or too few.
TEST_F(GlPixelTest, PretransformedQuadCoversExactlyItsPixels) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    UseDiffuseOnly();
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Sprites put their corners on pixel edges with the -0.5 bias.
    DrawRect(10 - 0.5f, 5 - 0.5f, 20 - 0.5f, 15 - 0.5f, 0xFF00FF00);
    // The biased rectangle spans 9.5 to 19.5 across and 4.5 to 14.5 down, which encloses the
    // centres of columns 10 to 19 and rows 5 to 14.
    EXPECT_EQ(Pixel(10, 5), 0x00FF00u);
    EXPECT_EQ(Pixel(19, 14), 0x00FF00u);
    EXPECT_EQ(Pixel(9, 5), 0u);
    EXPECT_EQ(Pixel(20, 14), 0u);
    EXPECT_EQ(Pixel(10, 4), 0u);
    EXPECT_EQ(Pixel(10, 15), 0u);
    // Edges through pixel centres: top and left rows fill, bottom and right do not.
    DrawRect(30, 20, 40, 30, 0xFFFF0000);
    EXPECT_EQ(Pixel(30, 20), 0xFF0000u);
    EXPECT_EQ(Pixel(39, 29), 0xFF0000u);
    // Column 40 and row 30 have their centres exactly on the right and bottom edges; column 29 and
    // row 19, read after them, lie just outside the other two.
    EXPECT_EQ(Pixel(40, 25), 0u);
    EXPECT_EQ(Pixel(35, 30), 0u);
    EXPECT_EQ(Pixel(29, 25), 0u);
    EXPECT_EQ(Pixel(35, 19), 0u);
}

TEST_F(GlPixelTest, CullModeFollowsScreenWinding) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    UseDiffuseOnly();
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    // Clockwise on screen: drawn under CCW culling.
    DrawRect(0, 0, 32, 24, 0xFFFFFFFF);
    // Counter-clockwise on screen: culled.
    ScreenVertex ccw[3] = {{40, 0, 0, 1, 0xFFFFFFFF}, {40, 20, 0, 1, 0xFFFFFFFF}, {60, 0, 0, 1, 0xFFFFFFFF}};
    // The corners go down the left side and then up to the right, which is counter-clockwise with
    // y pointing down.
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(ScreenVertex));
    EXPECT_EQ(Pixel(5, 5), 0xFFFFFFu);
    // This pixel lies well inside the triangle, so black means it was culled and not merely
    // missed.
    EXPECT_EQ(Pixel(42, 2), 0u);
}

// Direct3D's INCR and DECR wrap around, whereas OpenGL's plain GL_INCR and GL_DECR clamp, so the
// backend has to choose the wrapping variants. The first draw changes the stencil and the second
// makes the result visible.
TEST_F(GlPixelTest, StencilIncrementAndDecrementWrap) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    UseDiffuseOnly();
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_STENCILENABLE, 1);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_DECR);
    // Colour writes are off so that the counting draw leaves the screen black and only the second
    // draw can colour it.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    DrawRect(0, 0, 32, 48, 0xFFFFFFFF);  // left half: 0 - 1 wraps to 255
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILREF, 255);
    // The left half holds 255 and passes; the right half still holds 0 and fails. Had the
    // decrement clamped, the left half would hold 0 too and stay black.
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    DrawRect(0, 0, 64, 48, 0xFFFF0000);
    EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(Pixel(40, 5), 0u);
}

TEST_F(GlPixelTest, TwoSidedStencilCountsFrontUpAndBackDown) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
    UseDiffuseOnly();
    device->SetRenderState(D3DRS_ZENABLE, 0);
    // Both windings must reach the stencil test, so nothing may be culled.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_STENCILENABLE, 1);
    device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 1);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
    // In two-sided mode clockwise triangles use STENCILPASS and counter-clockwise ones use this
    // operation.
    device->SetRenderState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_DECR);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    DrawRect(0, 0, 64, 48, 0xFFFFFFFF);  // clockwise everywhere: +1
    // Counter-clockwise over the right half: back to 0 there.
    ScreenVertex back[4] = {{32, 0, 0, 1, 0}, {32, 48, 0, 1, 0}, {64, 48, 0, 1, 0}, {64, 0, 0, 1, 0}};
    // The same kind of rectangle with its corner order reversed. The vertex colour of 0 has no
    // effect while colour writes are off.
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, back, sizeof(ScreenVertex));
    device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, 0);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILREF, 1);
    // The reference is the left operand, so a pixel passes where 1 <= stencil. The left half holds
    // 1 and passes; the right half holds 0 and fails. If the second draw had also counted up, the
    // right half would hold 2 and turn blue.
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_LESSEQUAL);
    DrawRect(0, 0, 64, 48, 0xFF0000FF);
    EXPECT_EQ(Pixel(5, 5), 0x0000FFu);
    EXPECT_EQ(Pixel(50, 5), 0u);
}

TEST_F(GlPixelTest, TextureModulatesDiffuseAndUnsetTextureIsWhite) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // The stage operations are left at the Direct3D defaults, which for stage 0 multiply the
    // texture by the diffuse colour.
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    Texture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // The four texels are written as one run, which takes the two rows to lie 8 bytes apart.
    for (int i = 0; i < 4; ++i) static_cast<uint32_t*>(locked.pBits)[i] = 0xFF8080FF;
    texture->UnlockRect(0);
    struct TexVertex {
        float x, y, z, rhw;
        uint32_t color;
        float u, v;
    } quad[4] = {{0, 0, 0, 1, 0xFFFFFF00, 0, 0}, {32, 0, 0, 1, 0xFFFFFF00, 1, 0},
                 {32, 48, 0, 1, 0xFFFFFF00, 1, 1}, {0, 48, 0, 1, 0xFFFFFF00, 0, 1}};
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetTexture(0, texture);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TexVertex));
    device->SetTexture(0, nullptr);
    // Moves the same quad to the right half. With no texture set the stage must read white, so the
    // yellow vertex colour comes through unchanged.
    for (auto& v : quad) v.x += 32;
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TexVertex));
    texture->Release();
    EXPECT_EQ(Pixel(10, 10), 0x808000u);  // (0x80,0x80,0xFF) x (0xFF,0xFF,0x00)
    EXPECT_EQ(Pixel(50, 10), 0xFFFF00u);
}

// Surfaces get their memory copy when it is first asked for; until then they read as zeros,
// and what is sent to OpenGL for them is zeros too.
TEST_F(GlPixelTest, SurfacesReadAsZerosUntilWrittenAndKeepNoCopyUntilRead) {
    Surface* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    Surface* depth = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    // PeekBits shows the memory copy without causing one to be made, which is why the test can use
    // it to check for its absence.
    EXPECT_EQ(back->PeekBits(), nullptr);
    EXPECT_EQ(depth->PeekBits(), nullptr);

    // A texture never written samples as transparent black, and sending it made no copy.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    TextureOnly();
    Texture* fresh = nullptr;
    // A level count of 0 asks for the whole chain: 4x4, 2x2 and 1x1, three levels to check below.
    ASSERT_EQ(device->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &fresh), D3D_OK);
    device->SetTexture(0, fresh);
    DrawTexturedRect(0, 0, 32, 48);
    device->SetTexture(0, nullptr);
    for (uint32_t level = 0; level < fresh->GetLevelCount(); ++level)
        EXPECT_EQ(fresh->GetLevel(level)->PeekBits(), nullptr) << level;
    fresh->Release();
    EXPECT_EQ(Pixel(10, 10), 0u);
    // The right half was not drawn on and keeps the white of the clear, so the black on the left
    // does come from the texture.
    EXPECT_EQ(Pixel(50, 10), 0xFFFFFFu);
    // The pixel reads just above went through the back buffer's memory copy, so now it exists.
    EXPECT_NE(back->PeekBits(), nullptr) << "read";

    // A render target made into a target object but never drawn on reads as zeros.
    Surface* target = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, 0, 0, 1, &target), D3D_OK);
    // Setting the surface as the target and then setting the back buffer again, with no clear or
    // draw between, leaves its contents unwritten. The second call also makes the back buffer the
    // target once more.
    ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
    EXPECT_EQ(target->PeekBits(), nullptr);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Counts bytes, alpha included, and steps from row to row by the pitch, since rows may be
    // further apart than their 32 bytes of pixels.
    uint32_t nonZero = 0;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8 * 4; ++x) nonZero += static_cast<uint8_t*>(locked.pBits)[y * locked.Pitch + x] != 0;
    EXPECT_EQ(nonZero, 0u);
    target->UnlockRect();
    target->Release();
    EXPECT_EQ(depth->PeekBits(), nullptr) << "nothing read it";
    depth->Release();
    back->Release();
}

TEST_F(GlPixelTest, FrontBufferDataIsTheLastPresentedFrame) {
    // Must come before Present, because the copy is taken from the frame being presented.
    device->KeepFrontBuffer(true);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // Overwrites the back buffer with white, so an answer of 0x102030 can only come from the kept
    // copy.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    Surface* capture = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &capture),
              D3D_OK);
    ASSERT_EQ(device->GetFrontBufferData(0, capture), D3D_OK);
    uint32_t value;
    // Reads the pixel at column 7, row 3: three pitches down and 7 times 4 bytes across.
    std::memcpy(&value, capture->GetBits() + 3 * capture->GetPitch() + 7 * 4, 4);
    EXPECT_EQ(value & 0xFFFFFF, 0x102030u);
    capture->Release();
}

// Without keeping, the presented frame is read from the back buffer until the next drawing
// there; kept, from a copy. A read that has neither fails instead of answering another frame.
TEST_F(GlPixelTest, FrontBufferDataOnlyWhileThePresentedFrameIsAtHand) {
    Surface* capture = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &capture),
              D3D_OK);
    // Answers 0 when the read fails. None of the frames in this test is black, so 0 cannot be
    // mistaken for a colour.
    auto front = [&]() -> uint32_t {
        if (device->GetFrontBufferData(0, capture) != D3D_OK) return 0;
        uint32_t value;
        std::memcpy(&value, capture->GetBits() + 3 * capture->GetPitch() + 7 * 4, 4);
        return value & 0xFFFFFF;
    };
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(front(), 0x102030u) << "not drawn over yet";
    // A clear counts as drawing: it destroys the presented frame in the back buffer, and no copy
    // was kept.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF405060, 1.0f, 0);
    EXPECT_EQ(front(), 0u) << "drawn over, not kept";
    device->KeepFrontBuffer(true);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // Three colours are now in play: 0x405060 is the presented frame and 0x708090 is what the back
    // buffer holds, so the read tells the copy from the buffer.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF708090, 1.0f, 0);
    EXPECT_EQ(front(), 0x405060u) << "kept";
    // Ending the keeping drops the copy, and the back buffer has been drawn over since, so neither
    // source is left.
    device->KeepFrontBuffer(false);
    EXPECT_EQ(front(), 0u) << "keeping ended";
    capture->Release();
}

// A position that goes through the transforms, plus a packed colour; 16 bytes, matching D3DFVF_XYZ
// | D3DFVF_DIFFUSE. GlBufferTest computes its lock offsets from this size.
struct ColorVertex {
    float x, y, z;
    uint32_t color;
};

TEST_F(GlPixelTest, TransformedIndexedQuadsKeepTheNearerOne) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    UseDiffuseOnly();
    // The red quad at depth 0.25 covers the left half and is drawn first; the green one at 0.75
    // covers the whole screen and comes second. Without a working depth test green would cover the
    // red.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // Clip space = the identity transforms; x -1..1 left to right, y -1..1 bottom to top.
    const ColorVertex vertices[8] = {
        {-1, 1, 0.25f, 0xFFFF0000}, {0, 1, 0.25f, 0xFFFF0000}, {0, -1, 0.25f, 0xFFFF0000}, {-1, -1, 0.25f, 0xFFFF0000},
        {-1, 1, 0.75f, 0xFF00FF00}, {1, 1, 0.75f, 0xFF00FF00}, {1, -1, 0.75f, 0xFF00FF00}, {-1, -1, 0.75f, 0xFF00FF00}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof vertices, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb), D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(sizeof indices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib), D3D_OK);
    void* data;
    // Offset 0 with size 0 locks the whole buffer.
    vb->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices, sizeof vertices);
    vb->Unlock();
    ib->Lock(0, 0, &data, 0);
    std::memcpy(data, indices, sizeof indices);
    ib->Unlock();
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->SetStreamSource(0, vb, 0, sizeof(ColorVertex));
    device->SetIndices(ib);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    // The base vertex of 4 is added to each index, so the same indices 0 to 3 now fetch vertices 4
    // to 7, the green quad.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), D3D_OK);
    vb->Release();
    ib->Release();
    EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(Pixel(5, 40), 0xFF0000u);
    EXPECT_EQ(Pixel(50, 5), 0x00FF00u);
}

// Two quads side by side (left half, right half) in one vertex buffer, drawn through an
// index buffer that holds the triangles of both.
class GlBufferTest : public GlPixelTest {
protected:
    void SetUp() override {
        GlPixelTest::SetUp();
        // A skip or failure in the base SetUp only returns from that function, so this one has to
        // check for itself that there is a device.
        if (!device) return;
        ASSERT_EQ(device->CreateVertexBuffer(8 * sizeof(ColorVertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb),
                  D3D_OK);
        ASSERT_EQ(device->CreateIndexBuffer(12 * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                            &ib),
                  D3D_OK);
        SetQuadColour(0, 0xFFFF0000);
        SetQuadColour(1, 0xFF0000FF);
        // The second six indices repeat the first six plus 4, to reach the right quad's vertices.
        const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        WriteIndices(0, indices, sizeof indices);
    }
    // The buffers are released before the base class lets go of the device. One test has already
    // released the device by then, so they must also release cleanly without it.
    void TearDown() override {
        if (vb) vb->Release();
        if (ib) ib->Release();
        GlPixelTest::TearDown();
    }

    // Writes quad q (0 left, 1 right) through a lock of its own bytes only.
    void SetQuadColour(int q, uint32_t color) {
        float left = q == 0 ? -1.0f : 0.0f, right = left + 1.0f;
        const ColorVertex quad[4] = {{left, 1, 0.5f, color}, {right, 1, 0.5f, color}, {right, -1, 0.5f, color},
                                     {left, -1, 0.5f, color}};
        void* data = nullptr;
        // Quad 1 starts at byte 64, after four vertices of 16 bytes. Locking just this range lets
        // the tests check that a partial update leaves the other quad's bytes alone.
        ASSERT_EQ(vb->Lock(uint32_t(q * sizeof quad), sizeof quad, &data, 0), D3D_OK);
        std::memcpy(data, quad, sizeof quad);
        vb->Unlock();
    }
    // Offset and size are both in bytes, not in indices.
    void WriteIndices(uint32_t offset, const uint16_t* indices, uint32_t bytes) {
        void* data = nullptr;
        ASSERT_EQ(ib->Lock(offset, bytes, &data, 0), D3D_OK);
        std::memcpy(data, indices, bytes);
        ib->Unlock();
    }
    // Sets all the state it draws with each time, so it also works straight after a Reset, which
    // puts render states back to their defaults.
    void DrawBoth() {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        UseDiffuseOnly();
        device->SetRenderState(D3DRS_ZENABLE, 0);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        device->SetStreamSource(0, vb, 0, sizeof(ColorVertex));
        device->SetIndices(ib);
        ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 4), D3D_OK);
    }
    // Samples the middle of the left half, (16, 24); Right samples (48, 24).
    uint32_t Left() { return Pixel(kWidth / 4, kHeight / 2); }
    uint32_t Right() { return Pixel(3 * kWidth / 4, kHeight / 2); }

    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
};

TEST_F(GlBufferTest, BytesChangedThroughALockAreDrawnAfterwards) {
    // The first draw makes the renderer use the buffers, so the later locks change data it has
    // already taken once.
    DrawBoth();
    EXPECT_EQ(Left(), 0xFF0000u);
    EXPECT_EQ(Right(), 0x0000FFu);
    // Part of a buffer already drawn from, then the other part, then all of it again.
    SetQuadColour(1, 0xFF00FF00);
    DrawBoth();
    EXPECT_EQ(Left(), 0xFF0000u);
    EXPECT_EQ(Right(), 0x00FF00u);
    SetQuadColour(0, 0xFFFFFF00);
    DrawBoth();
    EXPECT_EQ(Left(), 0xFFFF00u);
    EXPECT_EQ(Right(), 0x00FF00u);
    // New indices: the second half now draws the left quad again.
    const uint16_t left[6] = {0, 1, 2, 0, 2, 3};
    // Byte offset 12 is where the second quad's six indices start.
    WriteIndices(6 * sizeof(uint16_t), left, sizeof left);
    DrawBoth();
    EXPECT_EQ(Left(), 0xFFFF00u);
    // Black because DrawBoth clears first and both halves of the index buffer now draw on the
    // left.
    EXPECT_EQ(Right(), 0u);
}

// Direct3D 9 itself wants D3DPOOL_DEFAULT resources released before a Reset. Here the test holds
// on to both buffers, and their contents must come through and still accept changes by lock.
TEST_F(GlBufferTest, BuffersSurviveADeviceReset) {
    DrawBoth();
    D3DPRESENT_PARAMETERS pp = PresentParams();
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    DrawBoth();
    EXPECT_EQ(Left(), 0xFF0000u);
    EXPECT_EQ(Right(), 0x0000FFu);
    SetQuadColour(0, 0xFF00FF00);
    DrawBoth();
    EXPECT_EQ(Left(), 0x00FF00u);
}

TEST_F(GlBufferTest, ABufferMayOutliveItsDevice) {
    DrawBoth();
    // Unsetting both buffers first leaves the test as their holder when the device goes.
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->Release();
    // Cleared so that TearDown does not release the device a second time.
    device = nullptr;
    void* data = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    vb->Unlock();
}

TEST_F(GlPixelTest, DirectionalLightShadesByTheMaterialAndLightColour) {
    LightFromTheViewer({1, 1, 1, 1}, {0.5f, 0.25f, 1.0f, 1.0f});
    DrawLitQuad();
    uint32_t pixel = Pixel(30, 20);
    // 0.5 x 255 is about 128 and 0.25 x 255 about 64; the tolerance of 2 allows for rounding.
    // Three different light colours would also expose swapped channels.
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), 128, 2);
    EXPECT_NEAR(int((pixel >> 8) & 0xFF), 64, 2);
    EXPECT_NEAR(int(pixel & 0xFF), 255, 2);
}

// Lights are placed in the world under the view of each draw and take every change of their
// own: the same light on a quad turned away from it (the view turned the other way, so the
// quad still faces the eye) shades it black, and a dimmer light shades it darker.
TEST_F(GlPixelTest, LightsFollowTheViewAndTheirChangesBetweenDraws) {
    LightFromTheViewer({1, 1, 1, 1}, {1, 1, 1, 1});
    // Quarter turns about y (row vectors): the world one undoes the view one.
    const D3DMATRIX identity = IdentityMatrix();
    D3DMATRIX turnView = identity, turnWorld = identity;
    // Traced for the quad's normal (0, 0, -1): the world turn makes it (1, 0, 0), at right angles
    // to a light along +z, so the lit amount is 0. The view turn then takes it back to (0, 0, -1),
    // so the quad faces the eye and is not culled.
    turnView.m[0][0] = turnView.m[2][2] = 0;
    turnView.m[0][2] = -1;
    turnView.m[2][0] = 1;
    turnWorld.m[0][0] = turnWorld.m[2][2] = 0;
    turnWorld.m[0][2] = 1;
    turnWorld.m[2][0] = -1;
    // The third step repeats the first to show that nothing of the turned view sticks, and the
    // last changes the light alone: 0.5 x 255 is about 128.
    const struct {
        bool turned;
        float light;
        int blue;
    } steps[] = {{false, 1.0f, 255}, {true, 1.0f, 0}, {false, 1.0f, 255}, {false, 0.5f, 128}};
    for (const auto& step : steps) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->SetTransform(D3DTS_VIEW, step.turned ? &turnView : &identity);
        device->SetTransform(D3DTS_WORLD, step.turned ? &turnWorld : &identity);
        D3DLIGHT9 light = {};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {step.light, step.light, step.light, 1};
        light.Direction = {0, 0, 1};
        device->SetLight(0, &light);
        DrawLitQuad();
        // The light is grey and the material white, so blue stands for the other channels too.
        EXPECT_NEAR(int(Pixel(30, 20) & 0xFF), step.blue, 2) << "turned " << step.turned << ", light " << step.light;
    }
}

// An untextured lit model whose stage 0 still selects the texture argument a textured draw
// left behind shows its lit material colour, and the stage reads the texture again once it
// has one.
TEST_F(GlPixelTest, AStageWithoutATextureToReadPassesTheLitColourOn) {
    LightFromTheViewer({1.0f, 0.5f, 0.25f, 1.0f}, {1, 1, 1, 1});
    // Keeps the lit colour tied to the material and not to a vertex colour, which these vertices
    // do not carry.
    device->SetRenderState(D3DRS_COLORVERTEX, 0);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Texture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    *static_cast<uint32_t*>(locked.pBits) = 0xFF0000FF;
    texture->UnlockRect(0);
    struct LitVertex {
        float x, y, z, nx, ny, nz, u, v;
    } quad[4] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0}, {1, 1, 0.5f, 0, 0, -1, 1, 0}, {1, -1, 0.5f, 0, 0, -1, 1, 1},
                 {-1, -1, 0.5f, 0, 0, -1, 0, 1}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    // Leaves all other state alone between calls, so the three results differ only by the texture
    // set on stage 0.
    auto drawWith = [&](Texture* t) {
        device->SetTexture(0, t);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(LitVertex)), D3D_OK);
        return Pixel(30, 20);
    };
    // Compares channel by channel with a tolerance of 2, since the lit values 0.5 and 0.25 do not
    // fall on whole bytes.
    auto near = [](uint32_t pixel, uint32_t expected) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((pixel >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 2) return false;
        return true;
    };
    // The material (1, 0.5, 0.25) under white light gives FF, 80 and 40.
    EXPECT_PRED2(near, drawWith(nullptr), 0xFF8040u);
    // Exact, because the stage passes the blue texel on without the lit colour. The repeat after
    // it checks that the texture does not linger once it is unset.
    EXPECT_EQ(drawWith(texture), 0x0000FFu);
    EXPECT_PRED2(near, drawWith(nullptr), 0xFF8040u);
    texture->Release();
}

TEST_F(GlPixelTest, DrawingIntoATextureKeepsItsRowsAndItCanBeSampled) {
    Texture* target = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    Surface* level = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
    Surface* back = nullptr;
    // Kept so that the back buffer can be made the target again; GetRenderTarget adds a reference,
    // released below.
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
    D3DVIEWPORT9 vp;
    device->GetViewport(&vp);
    // Setting a render target resets the viewport to the target's full size, here 16 by 16.
    EXPECT_EQ(vp.Width, 16u);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    UseDiffuseOnly();
    device->SetRenderState(D3DRS_ZENABLE, 0);
    // OpenGL counts rows from the bottom, so drawing into a texture may involve a vertical flip,
    // and a flip reverses winding. Culling stays on to show that a clockwise quad still counts as
    // clockwise here.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    DrawRect(0, 0, 16, 4, 0xFFFF0000);  // red over the top four rows, clockwise: drawn
    ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
    back->Release();

    D3DLOCKED_RECT locked;
    ASSERT_EQ(level->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto texel = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        return v & 0xFFFFFF;
    };
    EXPECT_EQ(texel(0, 0), 0xFF0000u);
    EXPECT_EQ(texel(15, 3), 0xFF0000u);
    // Row 4 is the first one below the red rectangle, so a flipped image or a row too many would
    // show here.
    EXPECT_EQ(texel(0, 4), 0x0000FFu);
    level->UnlockRect();
    level->Release();

    // Sampled onto the back buffer the red rows stay on top.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTexture(0, target);
    // The half-pixel bias lines pixels up with texels one to one: pixel 0 samples at 0.5 / 16, the
    // centre of texel 0.
    DrawTexturedRect(-0.5f, -0.5f, 15.5f, 15.5f);
    device->SetTexture(0, nullptr);
    target->Release();
    EXPECT_EQ(Pixel(8, 1), 0xFF0000u);
    EXPECT_EQ(Pixel(8, 10), 0x0000FFu);
    EXPECT_EQ(Pixel(20, 10), 0u);
}

TEST_F(GlPixelTest, OnlyRenderTargetsCanBeDrawnInto) {
    Texture* plain = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &plain), D3D_OK);
    Surface* level = nullptr;
    plain->GetSurfaceLevel(0, &level);
    // The texture was created without D3DUSAGE_RENDERTARGET, so its surface is refused.
    EXPECT_EQ(device->SetRenderTarget(0, level), D3DERR_INVALIDCALL);
    level->Release();
    plain->Release();
    Surface* surface = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, 0, 0, 1, &surface), D3D_OK);
    EXPECT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    // Clears depth as well, with the automatic depth buffer still set, which is larger than this 8
    // by 8 target.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00, 1.0f, 0);
    Surface* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    device->SetRenderTarget(0, back);
    back->Release();
    D3DLOCKED_RECT locked;
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t v;
    std::memcpy(&v, locked.pBits, 4);
    // The format has no alpha, so the top byte is masked off before comparing.
    EXPECT_EQ(v & 0xFFFFFF, 0x00FF00u);
    surface->UnlockRect();
    surface->Release();
}

// A texture filled anew while draws from its old texels may still be in the renderer's hands
// is drawn with its new texels and the sampler state of the stage: point-sampled, the left half of
// a two-texel texture stretched over 32 pixels keeps its own colour up to the middle.
TEST_F(GlPixelTest, ATextureFilledAnewIsDrawnWithItsNewTexelsAndTheStagesSampling) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    TextureOnly();
    // Linear filtering would blend the two texels around the middle, and columns 15 and 16 would
    // no longer show pure colours.
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    Texture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    device->SetTexture(0, texture);
    const uint32_t fills[3][2] = {{0xFFFF0000, 0xFF0000FF}, {0xFF00FF00, 0xFF0000FF}, {0xFFFFFFFF, 0xFF000000}};
    // No pixel is read until all three draws are issued, since a read would make the renderer
    // finish the earlier ones and hide a mix-up of old and new texels.
    for (int i = 0; i < 3; ++i) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        std::memcpy(locked.pBits, fills[i], sizeof fills[i]);
        texture->UnlockRect(0);
        // The draws cover rows 0 to 23, 12 to 35 and 24 to 47, so the first fill stays visible in
        // rows 0 to 11 and the second in rows 12 to 23.
        DrawTexturedRect(0, 12.0f * float(i), 32, 24 + 12.0f * float(i));
    }
    texture->Release();
    // Each fill shows in the rows its draw alone covered; the later draws covered the others.
    EXPECT_EQ(Pixel(15, 5), 0xFF0000u);
    // Column 15 samples at 15.5 / 32 or just below, still in the first texel, and column 16 is the
    // first to fall in the second.
    EXPECT_EQ(Pixel(16, 5), 0x0000FFu);
    EXPECT_EQ(Pixel(15, 17), 0x00FF00u);
    EXPECT_EQ(Pixel(15, 30), 0xFFFFFFu);
    // The second draw left this pixel blue, so black proves that the third fill's second texel was
    // drawn over it.
    EXPECT_EQ(Pixel(16, 30), 0x000000u);
}

}  // namespace

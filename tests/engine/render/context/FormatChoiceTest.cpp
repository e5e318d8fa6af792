// Device set-up and format choice over the virtual adapter (recording backend).
#include <gtest/gtest.h>

#include <functional>

#include "ContextFixture.h"
#include "engine/render/CameraMgr.h"
#include "platform/gfx/Device.h"
#include "platform/window/NativeWindow.h"

using namespace gfx;

namespace {

D3DDISPLAYMODE Mode(uint32_t w, uint32_t h, D3DFORMAT f) { return {w, h, 60, f}; }

// One row of the set-up table: a change to the adapter and the description, and what Initialize
// must make of it. For a row that must fail, only the result and the log line are compared, so its
// other fields have no effect.
struct ChoiceCase {
    const char* name;
    std::function<void(AdapterConfig&, VisualContextDesc&)> setup;
    bool initialized;
    bool fullScreen;
    uint32_t width, height;
    D3DFORMAT backBuffer;
    D3DFORMAT depthStencil;  // format of the automatic depth buffer (when initialized)
    const char* logLine;     // a line the case must write, or null
};

// Each row starts from a fresh standard adapter and the game's description, and its setup changes
// only what the case is about. The order of the rows does not matter.
const ChoiceCase kCases[] = {
    {"game description on the standard adapter", [](AdapterConfig&, VisualContextDesc&) {}, true, true, 800, 600,
     D3DFMT_X8R8G8B8, D3DFMT_D24S8, "ピュアデバイス で作成"},
    {"16-bit: X1R5G5B5 listed after R5G6B5 wins",
     [](AdapterConfig&, VisualContextDesc& d) { d.screen32 = 0; }, true, true, 800, 600, D3DFMT_X1R5G5B5,
     D3DFMT_D24S8, nullptr},
    {"32-bit: A8R8G8B8 only",
     [](AdapterConfig& a, VisualContextDesc&) {
         // The wanted size exists in a 32-bit format only with an alpha channel, and that format
         // is accepted as the back buffer.
         a.modes = {Mode(800, 600, D3DFMT_A8R8G8B8), Mode(800, 600, D3DFMT_R5G6B5)};
     },
     true, true, 800, 600, D3DFMT_A8R8G8B8, D3DFMT_D24S8, nullptr},
    {"size listed in no format: window at the client size",
     [](AdapterConfig& a, VisualContextDesc&) { a.modes = {Mode(1024, 768, D3DFMT_X8R8G8B8)}; }, true, false,
     ContextFixture::kWindowWidth, ContextFixture::kWindowHeight, D3DFMT_X8R8G8B8, D3DFMT_D24S8,
     "自動的にウィンドウモードに移行します。"},
    {"window mode ignores the resolution",
     [](AdapterConfig&, VisualContextDesc& d) {
         // The resolution is set along with window mode to show that it has no effect: the size
         // still comes from the window's client area.
         d.fullScreen = 0;
         d.resolution = 4;
     },
     true, false, ContextFixture::kWindowWidth, ContextFixture::kWindowHeight, D3DFMT_X8R8G8B8, D3DFMT_D24S8,
     nullptr},
    {"24-bit desktop in a window fails",
     [](AdapterConfig& a, VisualContextDesc& d) {
         d.fullScreen = 0;
         a.desktop.Format = D3DFMT_R8G8B8;
     },
     false, false, 0, 0, 0, 0, "CVisualContext::GetAdapterInformation エラー"},
    {"16-bit wanted, size only in 32-bit modes: format 0, fails",
     [](AdapterConfig& a, VisualContextDesc& d) {
         // The size is listed, though in no 16-bit format. Unlike a size missing from the list
         // altogether, this does not lead to window mode: Initialize fails when it comes to
         // creating the device.
         d.screen32 = 0;
         a.modes = {Mode(800, 600, D3DFMT_X8R8G8B8)};
     },
     false, true, 0, 0, 0, 0, "CVisualContext::CreateDirec3DDevice エラー"},
    {"depth mode 1 without D15S1 fails even with D24S8",
     [](AdapterConfig& a, VisualContextDesc& d) {
         // Both formats offered here serve other depth modes, but mode 1 takes no substitute for
         // D15S1. Mode 3, by contrast, falls back from D24S8 to D15S1 in a later row.
         d.depthMode = 1;
         a.depthFormats = {D3DFMT_D16, D3DFMT_D24S8};
     },
     false, true, 0, 0, 0, 0, "有効なステンシルバッファフォーマットが見つかりませんでした。"},
    {"depth mode 0 takes D16", [](AdapterConfig&, VisualContextDesc& d) { d.depthMode = 0; }, true, true, 800, 600,
     D3DFMT_X8R8G8B8, D3DFMT_D16, nullptr},
    {"depth mode 2 takes D32", [](AdapterConfig&, VisualContextDesc& d) { d.depthMode = 2; }, true, true, 800, 600,
     D3DFMT_X8R8G8B8, D3DFMT_D32, nullptr},
    {"depth mode 2 without D32 takes D16",
     [](AdapterConfig& a, VisualContextDesc& d) {
         // Mode 2 prefers D32 and takes D16 when that is not offered.
         d.depthMode = 2;
         a.depthFormats = {D3DFMT_D16};
     },
     true, true, 800, 600, D3DFMT_X8R8G8B8, D3DFMT_D16, nullptr},
    {"depth mode 7 acts as 2", [](AdapterConfig&, VisualContextDesc& d) { d.depthMode = 7; }, true, true, 800, 600,
     D3DFMT_X8R8G8B8, D3DFMT_D32, nullptr},
    {"depth mode 3 without D24S8 takes D15S1",
     [](AdapterConfig& a, VisualContextDesc&) { a.depthFormats = {D3DFMT_D15S1, D3DFMT_D32}; }, true, true, 800, 600,
     D3DFMT_X8R8G8B8, D3DFMT_D15S1, nullptr},
    {"no depth format at all fails",
     [](AdapterConfig& a, VisualContextDesc& d) {
         // Mode 2 would settle for D32 or D16, so only an empty list makes it fail. The message
         // speaks of the Z buffer, where the mode 1 failure speaks of the stencil buffer.
         d.depthMode = 2;
         a.depthFormats = {};
     },
     false, true, 0, 0, 0, 0, "有効なＺバッファフォーマットが見つかりませんでした。"},
    {"device refusing every plan fails",
     [](AdapterConfig& a, VisualContextDesc&) { a.acceptedPlans = 0; }, false, true, 0, 0, 0, 0,
     "DirectX側のエラーで無い場合は"},
    {"falls back from pure to software VP",
     [](AdapterConfig& a, VisualContextDesc&) { a.acceptedPlans = 1u << uint32_t(DevicePlan::SoftwareVP); }, true,
     true, 800, 600, D3DFMT_X8R8G8B8, D3DFMT_D24S8, "ソフトウェアＴｎＬ（ソフトウェアVP）で作成"},
    {"forceReference makes a reference device on pure hardware",
     [](AdapterConfig&, VisualContextDesc& d) { d.forceReference = 1; }, true, true, 800, 600, D3DFMT_X8R8G8B8,
     D3DFMT_D24S8, "リファレンスラスタライザー で作成"},
    {"missing Direct3D fails", [](AdapterConfig& a, VisualContextDesc&) { a.available = false; }, false, true, 0, 0,
     0, 0, "[ DirectX8.1以降をインストールしてください。 ]"},
    {"adapter identifier failure",
     [](AdapterConfig& a, VisualContextDesc&) { a.identifierAvailable = false; }, false, true, 0, 0, 0, 0,
     "GetAdapterIdentifierエラー"},
    {"caps failure", [](AdapterConfig& a, VisualContextDesc&) { a.capsAvailable = false; }, false, true, 0, 0, 0, 0,
     "デバイスの性能が取得できませんでした。"},
};

}  // namespace

TEST(FormatChoice, Table) {
    for (const ChoiceCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each row keeps one row's adapter, window and log lines out of the
        // next.
        ContextFixture f;
        // GTEST_SKIP returns from the whole test, so a missing window ends the table and not just
        // this row.
        if (!f.window->Get()) GTEST_SKIP() << "no window";
        VisualContextDesc desc = ContextFixture::GameDesc();
        // Must run before Initialize, which is the point where the fixture hands the adapter
        // description over.
        c.setup(f.adapter, desc);
        EXPECT_EQ(f.Initialize(desc), c.initialized);
        // Looked up before the failing rows leave the loop, since the message is what tells one
        // failure from another.
        if (c.logLine) { EXPECT_TRUE(f.Logged(c.logLine)); }
        if (!c.initialized) continue;
        EXPECT_EQ(f.context->IsFullScreen(), c.fullScreen);
        EXPECT_EQ(f.context->GetWidth(), c.width);
        EXPECT_EQ(f.context->GetHeight(), c.height);
        EXPECT_EQ(f.context->GetBackBufferFormat(), c.backBuffer);
        // These are the parameters the device holds after creation, so they show what was really
        // asked for and not just what the context reports about itself.
        const D3DPRESENT_PARAMETERS& pp = f.context->GetDevice()->GetPresentParameters();
        EXPECT_EQ(pp.AutoDepthStencilFormat, c.depthStencil);
        EXPECT_EQ(pp.Windowed, c.fullScreen ? 0 : 1);
        EXPECT_EQ(pp.BackBufferWidth, c.width);
        // Full screen turns the window into a visible pop-up; a window keeps its style.
        bool popup = (platform::GetWindowStyle(f.window->Get()) & WS_POPUP) != 0;
        EXPECT_EQ(popup, c.fullScreen);
    }
}

namespace {

// The texture formats an adapter offers, the texture32 setting, and the format that must be chosen
// for each role. A bump format of 0 means that none was found.
struct TextureCase {
    const char* name;
    std::set<D3DFORMAT> formats;
    uint32_t texture32;
    D3DFORMAT normal, alpha, compNormal, compAlpha, bump;
};

// With texture32 at 0, A1R5G5B5 is taken for normal textures and A4R4G4B4 for those with alpha; at
// 1 both become A8R8G8B8. If a format is not offered, another one steps in, and without DXT the
// compressed roles repeat the uncompressed choice. With only L8 offered, the answer is A8R8G8B8
// although the adapter does not list it.
const TextureCase kTextureCases[] = {
    {"standard, 16-bit textures",
     {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_DXT1, D3DFMT_DXT3},
     0, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_DXT1, D3DFMT_DXT3, 0},
    {"standard, full colour", {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_DXT1, D3DFMT_DXT3},
     1, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_DXT1, D3DFMT_DXT3, 0},
    {"none of the three: A8R8G8B8 for every role, no DXT", {D3DFMT_L8}, 0, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8,
     D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 0},
    {"only A4R4G4B4", {D3DFMT_A4R4G4B4}, 1, D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4, 0},
    {"A8R8G8B8 and A1R5G5B5: alpha from the full colour", {D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5}, 0, D3DFMT_A1R5G5B5,
     D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_A8R8G8B8, 0},
    {"bump format", {D3DFMT_A8R8G8B8, D3DFMT_V8U8}, 0, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8,
     D3DFMT_A8R8G8B8, D3DFMT_V8U8},
};

}  // namespace

TEST(FormatChoice, TextureRoles) {
    for (const TextureCase& c : kTextureCases) {
        SCOPED_TRACE(c.name);
        ContextFixture f;
        f.adapter.textureFormats = c.formats;
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.texture32 = c.texture32;
        ASSERT_TRUE(f.Initialize(desc));
        EXPECT_EQ(f.context->GetNormalTextureFormat(false), c.normal);
        EXPECT_EQ(f.context->GetAlphaTextureFormat(false), c.alpha);
        // The argument true asks for the compressed role, which is DXT1 for normal and DXT3 for
        // alpha textures where these are offered.
        EXPECT_EQ(f.context->GetNormalTextureFormat(true), c.compNormal);
        EXPECT_EQ(f.context->GetAlphaTextureFormat(true), c.compAlpha);
        EXPECT_EQ(f.context->GetBumpTextureFormat(), c.bump);
    }
}

namespace {

// Device capabilities and the device type, vertex buffer placement and bone limit that must follow
// from them.
struct PlanCase {
    const char* name;
    uint32_t devCaps;
    uint32_t vertexShader;
    uint32_t shaderConsts;
    bool forceReference;
    // In the rows below, 0 is the pure device, 1 hardware transform and lighting without pure, 2 a
    // device without hardware transform, and 3 the reference device.
    uint32_t deviceType;
    // True for device types 2 and 3, and also for type 1 when the vertex shader version is below
    // 1.1.
    bool systemMemoryVB;
    uint32_t maxBones;
};

constexpr uint32_t kRaster = D3DDEVCAPS_HWRASTERIZATION;
constexpr uint32_t kTnL = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
constexpr uint32_t kPure = D3DDEVCAPS_PUREDEVICE;

// From shader 1.1 on, the bone limit is (constants - 28) / 3 in unsigned arithmetic, rounded down:
// 256 gives 228 / 3 = 76, and 96 gives 68 / 3 = 22. Below 28 the subtraction wraps: 27 gives
// 4294967295 / 3 = 1431655765. The row with shader 1.0 expects 23 with 0 constants, so that number
// does not come from the formula. Without the rasterization bit, the transform and pure bits do
// not help: that row still expects type 2.
const PlanCase kPlanCases[] = {
    {"pure device", kRaster | kTnL | kPure, D3DVS_VERSION(1, 1), 256, false, 0, false, 76},
    {"hardware TnL without pure", kRaster | kTnL, D3DVS_VERSION(2, 0), 96, false, 1, false, 22},
    {"TnL below shader 1.1", kRaster | kTnL | kPure, D3DVS_VERSION(1, 0), 0, false, 1, true, 23},
    {"rasterizer without TnL", kRaster, D3DVS_VERSION(1, 1), 256, false, 2, true, 76},
    {"no hardware rasterizer", kTnL | kPure, D3DVS_VERSION(1, 1), 256, false, 2, true, 76},
    {"forced reference", kRaster | kTnL | kPure, D3DVS_VERSION(1, 1), 256, true, 3, true, 76},
    // Fewer constants than the bones' start wrap round to more bones than any skin has.
    {"one constant", kRaster | kTnL | kPure, D3DVS_VERSION(1, 1), 1, false, 0, false, 1431655756},
    {"constants short of the bones' start", kRaster | kTnL | kPure, D3DVS_VERSION(1, 1), 16, false, 0, false, 1431655761},
    {"one constant short of the bones' start", kRaster | kTnL | kPure, D3DVS_VERSION(1, 1), 27, false, 0, false, 1431655765},
    {"constants at the bones' start", kRaster | kTnL | kPure, D3DVS_VERSION(1, 1), 28, false, 0, false, 0},
    {"constants for two thirds of a bone", kRaster | kTnL | kPure, D3DVS_VERSION(1, 1), 30, false, 0, false, 0},
    {"constants for one bone", kRaster | kTnL | kPure, D3DVS_VERSION(1, 1), 31, false, 0, false, 1},
    {"constants for one bone and more", kRaster | kTnL | kPure, D3DVS_VERSION(1, 1), 33, false, 0, false, 1},
    {"constants for two bones", kRaster | kTnL | kPure, D3DVS_VERSION(1, 1), 34, false, 0, false, 2},
};

}  // namespace

TEST(FormatChoice, DevicePlanAndBones) {
    for (const PlanCase& c : kPlanCases) {
        SCOPED_TRACE(c.name);
        ContextFixture f;
        // The capabilities are changed in the fixture's adapter before Initialize, since the
        // context picks its device plan there.
        f.adapter.caps.DevCaps = c.devCaps;
        f.adapter.caps.VertexShaderVersion = c.vertexShader;
        f.adapter.caps.MaxVertexShaderConst = c.shaderConsts;
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.forceReference = c.forceReference;
        ASSERT_TRUE(f.Initialize(desc));
        EXPECT_EQ(f.context->GetDeviceType(), c.deviceType);
        EXPECT_EQ(f.context->IsSystemMemoryVertexBuffer(), c.systemMemoryVB);
        EXPECT_EQ(f.context->GetMaxBones(), c.maxBones);
    }
}

// Reads the order in which the managers are built and destroyed from the banner lines that the
// context and its managers write to the debug log.
TEST(ContextLifecycle, ManagersComeAndGoInOrder) {
    ContextFixture f;
    ASSERT_TRUE(f.Initialize(ContextFixture::GameDesc()));
    // Called explicitly so that the destroy banners are in the log before it is read; the fixture
    // would destroy the context only at the end of the test.
    f.context->Release();
    std::vector<std::string> banners;
    // Banners are recognised by their run of equals signs. The text after the last "= " is kept,
    // so the length of the run does not matter.
    for (const std::string& line : f.log)
        if (line.find("======") != std::string::npos) banners.push_back(line.substr(line.rfind("= ") + 2));
    // Destruction is not simply the reverse of creation: ModelMgr is built as the sixth manager
    // and goes first, while TextureMgr and SurfaceMgr go last. The whole list is compared, so an
    // additional, missing or swapped banner fails the test.
    const std::vector<std::string> expected = {
        "Initialize VisualContext", "Initialize CameraMgr",  "Initialize LightMgr",     "Initialize ShaderMgr",
        "Initialize SurfaceMgr",    "Initialize TextureMgr", "Initialize ModelMgr",     "Initialize ParticleMgr",
        "Initialize SpriteMgr",     "Initialize FontMgr",    "Initialize FontSpriteMgr", "Destroy VisualContext",
        "Destroy ModelMgr",         "Destroy ParticleMgr",   "Destroy LightMgr",        "Destroy CameraMgr",
        "Destroy ShaderMgr",        "Destroy SpriteMgr",     "Destroy FontSpriteMgr",   "Destroy FontMgr",
        "Destroy TextureMgr",       "Destroy SurfaceMgr"};
    EXPECT_EQ(banners, expected);
    // The context object itself lives on after Release, but its getters must return null and not
    // the objects just destroyed.
    EXPECT_EQ(f.context->GetDevice(), nullptr);
    EXPECT_EQ(f.context->GetCameraMgr(), nullptr);
}

TEST(ContextLifecycle, ReleaseOfAHalfBuiltContextIsSafeAndRepeatable) {
    ContextFixture f;
    // With no plan accepted, Initialize gets as far as the Direct3D object and fails at the
    // device. That leaves the half-built state this test needs.
    f.adapter.acceptedPlans = 0;
    EXPECT_FALSE(f.Initialize(ContextFixture::GameDesc()));
    EXPECT_NE(f.context->GetDirect3D(), nullptr);
    EXPECT_EQ(f.context->GetDevice(), nullptr);
    EXPECT_TRUE(f.context->Release());
    // By now there is nothing left to release, and the call must still report success.
    EXPECT_TRUE(f.context->Release());
    EXPECT_EQ(f.context->GetDirect3D(), nullptr);
    // A second Initialize starts over.
    f.adapter.acceptedPlans = 0xF;
    // The mask holds one bit for each device plan, so 0xF lets the low four plans through again
    // and the same context can now succeed.
    EXPECT_TRUE(f.Initialize(ContextFixture::GameDesc()));
    // Runs on a context that is already initialized, with no Release in between, and must succeed
    // as well.
    EXPECT_TRUE(f.Initialize(ContextFixture::GameDesc()));
    EXPECT_NE(f.context->GetSpriteMgr(), nullptr);
}

TEST(ContextLifecycle, TextsForResultCodesAndFormats) {
    EXPECT_STREQ(CY3DVisualContext::GetD3DErrorText(D3DERR_DEVICELOST),
                 "デバイスが失われていて、現時点では復元できないため、レンダリングは不可能である。");
    // This code is known to the table, but its text is just a full stop. It must not fall through
    // to the text for undefined errors, which the next check expects for an unlisted number.
    EXPECT_STREQ(CY3DVisualContext::GetD3DErrorText(D3DXERR_DUPLICATENAMEDFRAGMENT), "。");
    EXPECT_STREQ(CY3DVisualContext::GetD3DErrorText(0x12345), "定義されていないエラーです。");
    EXPECT_STREQ(CY3DVisualContext::GetFormatName(D3DFMT_D24S8), "D24S8");
    EXPECT_STREQ(CY3DVisualContext::GetFormatName(D3DFMT_DXT1), "DXT1");
    // Format 0 has an entry of its own, separate from the fallback for unlisted numbers such as
    // 9999. The two strings differ and are compared letter by letter, so they cannot be merged
    // without changing this test.
    EXPECT_STREQ(CY3DVisualContext::GetFormatName(0), "UnKnwon");
    EXPECT_STREQ(CY3DVisualContext::GetFormatName(9999), "UNKNOWN");
}

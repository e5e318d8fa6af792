/*
 * Checks that a simulated display adapter answers from its AdapterConfig, first by direct queries
 * and then through Direct3DCreate9 and CreateDevice. Tests start from StandardAdapterConfig and
 * change fields before the adapter is built or the config is handed to SetAdapterOverride.
 * Overrides outlast the call that sets them, so the Direct3D test clears both at its end.
 */
#include <gtest/gtest.h>

#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/RecordingBackend.h"

using namespace gfx;

TEST(VirtualAdapter, AnswersModesFormatsAndCapsFromItsTables) {
    AdapterConfig config = StandardAdapterConfig(1280, 1024);
    config.modes = {{800, 600, 60, D3DFMT_R5G6B5}, {640, 480, 60, D3DFMT_R5G6B5}, {800, 600, 60, D3DFMT_X8R8G8B8}};
    config.textureFormats = {D3DFMT_DXT1};
    config.depthFormats = {D3DFMT_D16};
    VirtualAdapter adapter(config);
    EXPECT_EQ(adapter.GetAdapterModeCount(0, D3DFMT_R5G6B5), 2u);
    EXPECT_EQ(adapter.GetAdapterModeCount(0, D3DFMT_A8R8G8B8), 0u);
    D3DDISPLAYMODE mode;
    // The index counts within the entries of the requested format, so 1 is the 640x480 mode and 2
    // is already past the end.
    ASSERT_EQ(adapter.EnumAdapterModes(0, D3DFMT_R5G6B5, 1, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 640u);
    EXPECT_EQ(adapter.EnumAdapterModes(0, D3DFMT_R5G6B5, 2, &mode), D3DERR_INVALIDCALL);
    // The current mode follows the size given to StandardAdapterConfig; the replaced mode list has
    // no 1280x1024 entry.
    ASSERT_EQ(adapter.GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(mode.Width, 1280u);
    auto check = [&](uint32_t usage, uint32_t type, D3DFORMAT format) {
        return adapter.CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, type, format);
    };
    EXPECT_EQ(check(0, D3DRTYPE_TEXTURE, D3DFMT_DXT1), D3D_OK);
    EXPECT_EQ(check(0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(check(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16), D3D_OK);
    EXPECT_EQ(check(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8), D3DERR_NOTAVAILABLE);
    D3DCAPS9 caps;
    ASSERT_EQ(adapter.GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_TRUE(caps.StencilCaps & D3DSTENCILCAPS_TWOSIDED);
    EXPECT_EQ(caps.MaxVertexShaderConst, 256u);
}

TEST(VirtualAdapter, AcceptsOnlyTheDevicePlansItOffers) {
    AdapterConfig config = StandardAdapterConfig(800, 600);
    // The mask has one bit per DevicePlan value. With this single bit set, the reference device
    // type is refused even with the accepted software flags.
    config.acceptedPlans = 1u << uint32_t(DevicePlan::SoftwareVP);
    VirtualAdapter adapter(config);
    EXPECT_FALSE(adapter.AcceptsPlan(D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE));
    EXPECT_FALSE(adapter.AcceptsPlan(D3DDEVTYPE_HAL, D3DCREATE_MIXED_VERTEXPROCESSING));
    EXPECT_TRUE(adapter.AcceptsPlan(D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING));
    EXPECT_FALSE(adapter.AcceptsPlan(D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING));
}

TEST(Direct3D, CreationFollowsTheAdapter) {
    AdapterConfig config = StandardAdapterConfig(800, 600);
    config.available = false;
    SetAdapterOverride(config);
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
    config.available = true;
    config.acceptedPlans = 0;
    SetAdapterOverride(config);
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION + 1), nullptr);
    RecordingBackend::Record record;
    // The factory captures record by reference, so it must be cleared before this test returns.
    SetBackendOverride([&] { return std::unique_ptr<Backend>(new RecordingBackend(&record)); });
    Direct3D* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 4;
    pp.BackBufferHeight = 4;
    pp.Windowed = 1;
    Device* device = nullptr;
    // acceptedPlans is still 0, so creation must fail and leave device null, with nothing to
    // release.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
    d3d->Release();
    SetAdapterOverride(std::nullopt);
    SetBackendOverride(nullptr);
}

/*
 * Answers questions about the display adapter from the tables of an AdapterConfig.
 * StandardAdapterConfig fills such a config, which a caller may alter before handing it to
 * VirtualAdapter; the queries then only read it. Adapter 0 is the only one, and any other number
 * gets an error or a count of zero. Switches in the config make the identity, desktop mode or caps
 * queries fail, and a failed query leaves the caller's output untouched.
 */
#include "platform/gfx/VirtualAdapter.h"

#include <cstring>

namespace gfx {

namespace {

void FillCaps(D3DCAPS9& caps) {
    // Clearing first means that a capability not set below reads as zero, that is, as not
    // supported.
    caps = {};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.DevCaps = D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE;
    caps.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX |
                      D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_FOGRANGE |
                      D3DPRASTERCAPS_ANISOTROPY | D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG |
                      D3DPRASTERCAPS_SCISSORTEST;
    caps.MaxTextureWidth = 4096;
    caps.MaxTextureHeight = 4096;
    caps.MaxAnisotropy = 16;
    caps.StencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO | D3DSTENCILCAPS_REPLACE | D3DSTENCILCAPS_INCRSAT |
                       D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INVERT | D3DSTENCILCAPS_INCR |
                       D3DSTENCILCAPS_DECR | D3DSTENCILCAPS_TWOSIDED;
    caps.MaxTextureBlendStages = 4;
    caps.MaxSimultaneousTextures = 4;
    caps.MaxActiveLights = 8;
    caps.MaxVertexBlendMatrices = 4;
    // Zero tells callers that indexed vertex blending is not available, although up to four
    // matrices can be blended.
    caps.MaxVertexBlendMatrixIndex = 0;
    caps.MaxPointSize = 64.0f;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 2;
    caps.MaxStreamStride = 255;
    caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
    caps.MaxVertexShaderConst = 256;
    caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
}

}  // namespace

AdapterConfig StandardAdapterConfig(uint32_t desktopWidth, uint32_t desktopHeight) {
    AdapterConfig config;
    std::strcpy(config.identifier.Driver, "OpenGL");
    std::strcpy(config.identifier.Description, "OpenGL 2.1 fixed function");
    // Unescaped, this is \\.\DISPLAY1, the form Windows uses for display names.
    std::strcpy(config.identifier.DeviceName, "\\\\.\\DISPLAY1");
    config.desktop = {desktopWidth, desktopHeight, 60, D3DFMT_X8R8G8B8};
    const uint32_t sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    // Four formats times five sizes make 20 modes. Within a format the sizes ascend, so index 0 of
    // each is 640x480.
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8})
        for (const auto& size : sizes) config.modes.push_back({size[0], size[1], 60, format});
    // Both format tables are sets, so the order written here has no effect on lookups.
    config.textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4,
                             D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5,   D3DFMT_A8,
                             D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_DXT1,     D3DFMT_DXT2,
                             D3DFMT_DXT3,     D3DFMT_DXT4,     D3DFMT_DXT5};
    config.depthFormats = {D3DFMT_D16, D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D32, D3DFMT_D15S1};
    FillCaps(config.caps);
    return config;
}

HRESULT VirtualAdapter::GetAdapterIdentifier(uint32_t adapter, uint32_t, D3DADAPTER_IDENTIFIER9* out) const {
    if (!out || adapter != 0 || !m_config.identifierAvailable) return D3DERR_INVALIDCALL;
    *out = m_config.identifier;
    return D3D_OK;
}

// Keeps the order of the table. The count and the enumeration both use this list, so an index
// below the count is valid for the same format.
std::vector<D3DDISPLAYMODE> VirtualAdapter::ModesOf(D3DFORMAT format) const {
    std::vector<D3DDISPLAYMODE> modes;
    for (const D3DDISPLAYMODE& mode : m_config.modes)
        if (mode.Format == format) modes.push_back(mode);
    return modes;
}

uint32_t VirtualAdapter::GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) const {
    return adapter == 0 ? uint32_t(ModesOf(format).size()) : 0;
}

HRESULT VirtualAdapter::EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t index,
                                         D3DDISPLAYMODE* out) const {
    std::vector<D3DDISPLAYMODE> modes = ModesOf(format);
    // Valid indices run from 0 to the count minus one; a format without modes fails at index 0.
    if (!out || adapter != 0 || index >= modes.size()) return D3DERR_INVALIDCALL;
    *out = modes[index];
    return D3D_OK;
}

HRESULT VirtualAdapter::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* out) const {
    if (!out || adapter != 0 || !m_config.displayModeAvailable) return D3DERR_INVALIDCALL;
    *out = m_config.desktop;
    return D3D_OK;
}

// The device type and adapter format do not affect the answer; only the usage, resource type and
// checked format do.
HRESULT VirtualAdapter::CheckDeviceFormat(uint32_t adapter, uint32_t, D3DFORMAT, uint32_t usage,
                                          uint32_t resourceType, D3DFORMAT checkFormat) const {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    // The usage picks the table. With the standard config, D24S8 is found when asked for as a
    // depth-stencil and not found when asked for as a texture.
    const std::set<D3DFORMAT>& table =
        (usage & D3DUSAGE_DEPTHSTENCIL) ? m_config.depthFormats : m_config.textureFormats;
    // Resource types such as cube or volume textures are turned down whatever the format.
    if (resourceType != D3DRTYPE_SURFACE && resourceType != D3DRTYPE_TEXTURE) return D3DERR_NOTAVAILABLE;
    return table.count(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT VirtualAdapter::GetDeviceCaps(uint32_t adapter, uint32_t deviceType, D3DCAPS9* out) const {
    if (!out || adapter != 0 || !m_config.capsAvailable) return D3DERR_INVALIDCALL;
    *out = m_config.caps;
    // The caps repeat the type that was asked for, so every device type sees the same table apart
    // from this field.
    out->DeviceType = deviceType;
    return D3D_OK;
}

// Reduces the creation flags to one plan. The pure flag wins over the vertex processing flags,
// mixed processing counts as hardware, and a HAL request with none of these is software. A type
// other than HAL is treated as the reference device.
bool VirtualAdapter::AcceptsPlan(uint32_t deviceType, uint32_t behaviour) const {
    DevicePlan plan = DevicePlan::Reference;
    if (deviceType == D3DDEVTYPE_HAL) {
        if (behaviour & D3DCREATE_PUREDEVICE) plan = DevicePlan::Pure;
        else if (behaviour & (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING))
            plan = DevicePlan::HardwareVP;
        else plan = DevicePlan::SoftwareVP;
    }
    // With acceptedPlans 0xC, SoftwareVP (2) gives 0xC >> 2 = 3, whose low bit is set, so it is
    // accepted; HardwareVP (1) gives 6 and is refused.
    return (m_config.acceptedPlans >> uint32_t(plan)) & 1;
}

}  // namespace gfx

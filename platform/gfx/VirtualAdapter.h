#pragma once
// The one display adapter the device layer offers: its identity, display modes, format
// support and capabilities are tables, so that tests can describe any machine.
#include <cstdint>
#include <set>
#include <vector>

#include "platform/gfx/D3D9Types.h"

namespace gfx {

// Device plans that CreateDevice can be asked for, in fallback order.
enum class DevicePlan : uint32_t { Pure = 0, HardwareVP = 1, SoftwareVP = 2, Reference = 3 };

struct AdapterConfig {
    bool available = true;         // Direct3DCreate9 succeeds
    bool identifierAvailable = true;
    bool displayModeAvailable = true;
    bool capsAvailable = true;
    D3DADAPTER_IDENTIFIER9 identifier = {};
    D3DDISPLAYMODE desktop = {};
    std::vector<D3DDISPLAYMODE> modes;
    std::set<D3DFORMAT> textureFormats;
    std::set<D3DFORMAT> depthFormats;
    D3DCAPS9 caps = {};
    uint32_t acceptedPlans = 0xF;  // bit n: DevicePlan n can be created
    uint64_t textureMemory = 256ull << 20;
};

// The standard machine: every listed size in the four display formats, an X8R8G8B8
// desktop, the texture and depth formats OpenGL can hold, fixed-function caps.
AdapterConfig StandardAdapterConfig(uint32_t desktopWidth, uint32_t desktopHeight);

class VirtualAdapter {
public:
    explicit VirtualAdapter(AdapterConfig config) : m_config(std::move(config)) {}

    HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* out) const;
    uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) const;
    HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t index, D3DDISPLAYMODE* out) const;
    HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* out) const;
    HRESULT CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, D3DFORMAT adapterFormat, uint32_t usage,
                              uint32_t resourceType, D3DFORMAT checkFormat) const;
    HRESULT GetDeviceCaps(uint32_t adapter, uint32_t deviceType, D3DCAPS9* out) const;
    bool AcceptsPlan(uint32_t deviceType, uint32_t behaviour) const;
    const AdapterConfig& GetConfig() const { return m_config; }

private:
    std::vector<D3DDISPLAYMODE> ModesOf(D3DFORMAT format) const;

    AdapterConfig m_config;
};

}  // namespace gfx

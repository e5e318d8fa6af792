#pragma once
// The Direct3D object: answers adapter queries from its virtual adapter and creates
// devices on the chosen backend.
#include <functional>
#include <memory>
#include <optional>

#include "platform/gfx/Backend.h"
#include "platform/gfx/Unknown.h"
#include "platform/gfx/VirtualAdapter.h"

namespace gfx {

class Device;

using BackendFactory = std::function<std::unique_ptr<Backend>()>;

class Direct3D : public Unknown {
public:
    Direct3D(AdapterConfig config, BackendFactory factory);

    uint32_t GetAdapterCount() const { return 1; }
    HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* out) const;
    uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) const;
    HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t index, D3DDISPLAYMODE* out) const;
    HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* out) const;
    HRESULT CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, D3DFORMAT adapterFormat, uint32_t usage,
                              uint32_t resourceType, D3DFORMAT checkFormat) const;
    HRESULT GetDeviceCaps(uint32_t adapter, uint32_t deviceType, D3DCAPS9* out) const;
    HRESULT CreateDevice(uint32_t adapter, uint32_t deviceType, NativeWindow window, uint32_t behaviour,
                         D3DPRESENT_PARAMETERS* params, Device** out);

private:
    bool OffersMode(uint32_t width, uint32_t height, D3DFORMAT format) const;

    VirtualAdapter m_adapter;
    BackendFactory m_factory;
};

// Null when no Direct3D is available (the adapter says so).
Direct3D* Direct3DCreate9(uint32_t sdkVersion);

// For tests and tools: the adapter and the backend that Direct3DCreate9 uses from now on
// (nullopt / empty: the real display and OpenGL).
void SetAdapterOverride(std::optional<AdapterConfig> config);
void SetBackendOverride(BackendFactory factory);

}  // namespace gfx

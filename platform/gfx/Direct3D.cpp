/*
 * Builds the Direct3D object from a description of the display adapter and a factory for backends.
 * Direct3DCreate9 takes both from the two override slots, falling back to the real display and
 * OpenGL, and the new object keeps its own copies, so a later override affects only objects
 * created after it. Adapter queries go unchanged to the adapter, while CreateDevice checks the
 * request against it before a backend is made.
 */
#include "platform/gfx/Direct3D.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/GlBackend.h"
#include "platform/gfx/SdlDisplay.h"

namespace gfx {

namespace {

// The slot is a static inside a function, so it is built on first use and can be set even while
// other globals are still being initialised.
std::optional<AdapterConfig>& AdapterOverride() {
    static std::optional<AdapterConfig> config;
    return config;
}

BackendFactory& BackendOverride() {
    static BackendFactory factory;
    return factory;
}

}  // namespace

void SetAdapterOverride(std::optional<AdapterConfig> config) { AdapterOverride() = std::move(config); }
void SetBackendOverride(BackendFactory factory) { BackendOverride() = std::move(factory); }

// Returns null for a foreign SDK version or an unavailable adapter. The overrides are copied, not
// moved out, so they serve later calls too.
Direct3D* Direct3DCreate9(uint32_t sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    AdapterConfig config = AdapterOverride() ? *AdapterOverride() : DisplayAdapterConfig();
    if (!config.available) return nullptr;
    BackendFactory factory = BackendOverride();
    if (!factory) factory = [] { return std::unique_ptr<Backend>(new GlBackend()); };
    return new Direct3D(std::move(config), std::move(factory));
}

Direct3D::Direct3D(AdapterConfig config, BackendFactory factory)
    : m_adapter(std::move(config)), m_factory(std::move(factory)) {}

HRESULT Direct3D::GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* out) const {
    return m_adapter.GetAdapterIdentifier(adapter, flags, out);
}

uint32_t Direct3D::GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) const {
    return m_adapter.GetAdapterModeCount(adapter, format);
}

HRESULT Direct3D::EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t index, D3DDISPLAYMODE* out) const {
    return m_adapter.EnumAdapterModes(adapter, format, index, out);
}

HRESULT Direct3D::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* out) const {
    return m_adapter.GetAdapterDisplayMode(adapter, out);
}

HRESULT Direct3D::CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, D3DFORMAT adapterFormat, uint32_t usage,
                                    uint32_t resourceType, D3DFORMAT checkFormat) const {
    return m_adapter.CheckDeviceFormat(adapter, deviceType, adapterFormat, usage, resourceType, checkFormat);
}

HRESULT Direct3D::GetDeviceCaps(uint32_t adapter, uint32_t deviceType, D3DCAPS9* out) const {
    return m_adapter.GetDeviceCaps(adapter, deviceType, out);
}

// Full screen needs a display mode of exactly that size and format.
bool Direct3D::OffersMode(uint32_t width, uint32_t height, D3DFORMAT format) const {
    // The refresh rate is not compared: a listed 1024x768 mode matches at whatever rate it has.
    for (const D3DDISPLAYMODE& mode : m_adapter.GetConfig().modes)
        if (mode.Width == width && mode.Height == height && mode.Format == format) return true;
    return false;
}

// Checks run from cheap to costly, and the backend is made after the last of them. Once the
// arguments pass the first check, *out is null on each failure.
HRESULT Direct3D::CreateDevice(uint32_t adapter, uint32_t deviceType, NativeWindow window, uint32_t behaviour,
                               D3DPRESENT_PARAMETERS* params, Device** out) {
    if (!out || !params || adapter != 0) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!m_adapter.AcceptsPlan(deviceType, behaviour)) return D3DERR_NOTAVAILABLE;
    D3DPRESENT_PARAMETERS p = *params;
    if (!p.hDeviceWindow) p.hDeviceWindow = window;
    // Both sizes must be given, in a window too: zero is not replaced by the window's size.
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) return D3DERR_INVALIDCALL;
    if (!p.Windowed && !OffersMode(p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat))
        return D3DERR_INVALIDCALL;
    D3DCAPS9 caps;
    m_adapter.GetDeviceCaps(adapter, deviceType, &caps);
    auto* device = new Device(m_factory(), p, caps, m_adapter.GetConfig().textureMemory);
    HRESULT hr = device->Create();
    if (FAILED(hr)) {
        // A device whose Create failed is given up here, and the caller gets that error code.
        device->Release();
        return hr;
    }
    *out = device;
    return D3D_OK;
}

}  // namespace gfx

#pragma once
// A device on the recording backend over a described adapter, with an 8 x 8 windowed back
// buffer, for the texture functions' tests.
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/RecordingBackend.h"

// Null when the device cannot be made; the caller releases both and clears the overrides.
inline gfx::Device* CreateRecordingDevice(const gfx::AdapterConfig& adapter, gfx::RecordingBackend::Record* record,
                                          gfx::Direct3D** d3d) {
    gfx::SetAdapterOverride(adapter);
    gfx::SetBackendOverride([record] { return std::unique_ptr<gfx::Backend>(new gfx::RecordingBackend(record)); });
    *d3d = gfx::Direct3DCreate9(gfx::D3D_SDK_VERSION);
    if (!*d3d) return nullptr;
    gfx::D3DPRESENT_PARAMETERS pp;
    pp.BackBufferWidth = 8, pp.BackBufferHeight = 8, pp.BackBufferFormat = gfx::D3DFMT_X8R8G8B8, pp.Windowed = 1;
    gfx::Device* device = nullptr;
    if ((*d3d)->CreateDevice(0, gfx::D3DDEVTYPE_HAL, nullptr, gfx::D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) !=
        gfx::D3D_OK)
        return nullptr;
    return device;
}

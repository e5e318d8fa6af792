#pragma once
// A D3DX-style line object, made on a device. Nothing draws with it here; it holds a reference
// to its device for as long as it lives.
#include <memory>

#include "platform/gfx/Device.h"

namespace d3dx {

class Line {
public:
    // Null without a device.
    static std::unique_ptr<Line> Create(gfx::Device* device) {
        return device ? std::unique_ptr<Line>(new Line(device)) : nullptr;
    }
    ~Line() { m_device->Release(); }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

private:
    explicit Line(gfx::Device* device) : m_device(device) { m_device->AddRef(); }
    gfx::Device* m_device;
};

}  // namespace d3dx

#pragma once
// Base of the objects a device creates. The device keeps a list of the living ones so
// that it can free their backend objects when it goes first.
#include "platform/gfx/D3D9Types.h"
#include "platform/gfx/Unknown.h"

namespace gfx {

class Device;

class Resource : public Unknown {
public:
    Device* GetDevice() const { return m_device; }
    // Called by the device when it is destroyed before this object.
    virtual void DetachFromDevice();

protected:
    explicit Resource(Device* device);
    ~Resource() override;

    Device* m_device;
};

}  // namespace gfx

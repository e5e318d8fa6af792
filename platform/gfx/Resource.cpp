/*
 * Registers each resource with its device and removes it on destruction, unless the device is null
 * or detached.
 */
#include "platform/gfx/Resource.h"

#include "platform/gfx/Device.h"

namespace gfx {

Resource::Resource(Device* device) : m_device(device) {
    if (m_device) m_device->TrackResource(this);
}

Resource::~Resource() {
    if (m_device) m_device->ForgetResource(this);
}

void Resource::DetachFromDevice() { m_device = nullptr; }

}  // namespace gfx

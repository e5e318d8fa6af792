/*
 * Lends out a buffer's memory copy through Lock and records which bytes the backend still has to
 * receive; Unlock does nothing, so the range is noted when the lock is taken.
 */
#include "platform/gfx/Buffer.h"

#include <algorithm>

#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"

namespace gfx {

Buffer::~Buffer() {
    if (m_device) m_device->DestroyBufferObject(this);
}

void Buffer::DetachFromDevice() {
    backendName = 0;
    Resource::DetachFromDevice();
}

HRESULT Buffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
    if (!data || offset > m_data.size()) return D3DERR_INVALIDCALL;
    // Subtracting avoids offset + size, which could wrap around and pass the check.
    if (size != 0 && size > m_data.size() - offset) return D3DERR_INVALIDCALL;
    *data = m_data.data() + offset;
    if (flags & D3DLOCK_READONLY) return D3D_OK;
    uint32_t end = size == 0 ? uint32_t(m_data.size()) : offset + size;
    if (offset >= end) return D3D_OK;
    // One range covers all locks: 0-16 and then 64-80 gives 0-80, gap included.
    if (HasChanges()) {
        changedBegin = std::min(changedBegin, offset);
        changedEnd = std::max(changedEnd, end);
    } else {
        changedBegin = offset;
        changedEnd = end;
    }
    return D3D_OK;
}

}  // namespace gfx

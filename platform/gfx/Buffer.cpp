#include "platform/gfx/Buffer.h"

namespace gfx {

HRESULT Buffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t) {
    if (!data || offset > m_data.size()) return D3DERR_INVALIDCALL;
    if (size != 0 && size > m_data.size() - offset) return D3DERR_INVALIDCALL;
    *data = m_data.data() + offset;
    return D3D_OK;
}

}  // namespace gfx

#pragma once
// Index buffer of 16 or 32-bit indices.
#include "platform/gfx/Buffer.h"

namespace gfx {

class IndexBuffer : public Buffer {
public:
    IndexBuffer(Device* device, uint32_t length, uint32_t usage, D3DFORMAT format, uint32_t pool)
        : Buffer(device, length, usage, pool), m_format(format) {}
    D3DFORMAT GetFormat() const { return m_format; }
    uint32_t GetIndexSize() const { return m_format == D3DFMT_INDEX32 ? 4 : 2; }

private:
    D3DFORMAT m_format;
};

}  // namespace gfx

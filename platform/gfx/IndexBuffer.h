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

    HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    // Largest index in the whole buffer (worked out again after a lock).
    uint32_t GetMaxIndex();

private:
    D3DFORMAT m_format;
    uint32_t m_maxIndex = 0;
    bool m_maxKnown = false;
};

// Smallest and largest of count indices of the given size.
void IndexRange(const uint8_t* indices, uint32_t indexSize, uint32_t count, uint32_t* low, uint32_t* high);

}  // namespace gfx

/*
 * Finds index bounds by a linear scan and caches the whole buffer's maximum until the next lock.
 */
#include "platform/gfx/IndexBuffer.h"

#include <algorithm>
#include <cstring>

namespace gfx {

void IndexRange(const uint8_t* indices, uint32_t indexSize, uint32_t count, uint32_t* low, uint32_t* high) {
    // These extremes let the first index replace both: 7, 3, 9 gives 3 and 9.
    uint32_t lo = 0xFFFFFFFFu, hi = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index;
        if (indexSize == 2) {
            uint16_t v;
            // Copying bytes avoids any alignment demand on indices.
            std::memcpy(&v, indices + size_t(i) * 2, 2);
            index = v;
        } else {
            std::memcpy(&index, indices + size_t(i) * 4, 4);
        }
        lo = std::min(lo, index);
        hi = std::max(hi, index);
    }
    *low = count ? lo : 0;
    *high = hi;
}

HRESULT IndexBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
    // Cleared even if the lock fails, which costs only another scan.
    m_maxKnown = false;
    return Buffer::Lock(offset, size, data, flags);
}

uint32_t IndexBuffer::GetMaxIndex() {
    if (!m_maxKnown) {
        uint32_t low;
        IndexRange(GetData(), GetIndexSize(), GetLength() / GetIndexSize(), &low, &m_maxIndex);
        m_maxKnown = true;
    }
    return m_maxIndex;
}

}  // namespace gfx

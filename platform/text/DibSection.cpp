/*
 * Makes zero-filled bitmaps, turning the sign of the height into a row order flag.
 */
#include "platform/text/DibSection.h"

#include <cstdlib>

namespace text {

DibSection::DibSection(int32_t width, int32_t height, bool bottomUp)
    : m_width(width), m_height(height), m_bottomUp(bottomUp), m_pixels(size_t(width) * height) {}

std::unique_ptr<DibSection> DibSection::Create(int32_t width, int32_t height) {
    // Widened first, because the absolute value of INT32_MIN does not fit 32 bits.
    int64_t rows = std::llabs(int64_t(height));
    if (width <= 0 || rows == 0 || int64_t(width) * rows > kMaxPixels)
        return nullptr;
    return std::unique_ptr<DibSection>(new DibSection(width, int32_t(rows), height > 0));
}

}  // namespace text

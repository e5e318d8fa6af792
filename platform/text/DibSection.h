#pragma once
// A 32-bit device-independent bitmap in memory: pixels 0x00RRGGBB, rows bottom-up for a
// positive height (the first row in memory is the bottom line) and top-down for a
// negative one, each row width * 4 bytes.
#include <cstdint>
#include <memory>
#include <vector>

namespace text {

class DibSection {
public:
    // The most pixels a bitmap holds (256 MiB), whatever its sides.
    static constexpr int64_t kMaxPixels = int64_t(1) << 26;

    // Null for a zero size or one of more than kMaxPixels pixels.
    static std::unique_ptr<DibSection> Create(int32_t width, int32_t height);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }  // always positive
    bool BottomUp() const { return m_bottomUp; }
    uint32_t* Bits() { return m_pixels.data(); }
    const uint32_t* Bits() const { return m_pixels.data(); }

    // Row y counted from the top of the picture, whatever the memory order.
    uint32_t* Line(int32_t y) { return m_pixels.data() + size_t(MemoryRow(y)) * m_width; }
    const uint32_t* Line(int32_t y) const { return m_pixels.data() + size_t(MemoryRow(y)) * m_width; }

private:
    DibSection(int32_t width, int32_t height, bool bottomUp);
    int32_t MemoryRow(int32_t y) const { return m_bottomUp ? m_height - 1 - y : y; }

    int32_t m_width, m_height;
    bool m_bottomUp;
    std::vector<uint32_t> m_pixels;
};

}  // namespace text

#include "platform/d3dx/MipChain.h"

#include <algorithm>

namespace d3dx {

ImageLevel DownsampleBox(const ImageLevel& source) {
    uint32_t width = std::max(1u, source.width / 2), height = std::max(1u, source.height / 2);
    ImageLevel level = Image::MakeLevel(width, height);
    const uint32_t* in = source.Pixels();
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t y0 = std::min(y * 2, source.height - 1), y1 = std::min(y * 2 + 1, source.height - 1);
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t x0 = std::min(x * 2, source.width - 1), x1 = std::min(x * 2 + 1, source.width - 1);
            const uint32_t p[4] = {in[size_t(y0) * source.width + x0], in[size_t(y0) * source.width + x1],
                                   in[size_t(y1) * source.width + x0], in[size_t(y1) * source.width + x1]};
            // Every channel's (sum + 2) / 4, two channels at a time in 16-bit lanes (a sum
            // of four bytes and the 2 fit in ten bits, so no lane carries into the next).
            uint32_t even = 0x00020002u, odd = 0x00020002u;
            for (uint32_t v : p) {
                even += v & 0x00FF00FFu;
                odd += (v >> 8) & 0x00FF00FFu;
            }
            level.Pixels()[size_t(y) * width + x] = ((even >> 2) & 0x00FF00FFu) | (((odd >> 2) & 0x00FF00FFu) << 8);
        }
    }
    return level;
}

}  // namespace d3dx

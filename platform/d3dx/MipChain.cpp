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
            uint32_t p[4] = {in[size_t(y0) * source.width + x0], in[size_t(y0) * source.width + x1],
                             in[size_t(y1) * source.width + x0], in[size_t(y1) * source.width + x1]};
            uint32_t out = 0;
            for (uint32_t shift = 0; shift < 32; shift += 8) {
                uint32_t sum = 0;
                for (uint32_t v : p) sum += (v >> shift) & 0xFF;
                out |= ((sum + 2) / 4) << shift;
            }
            level.Pixels()[size_t(y) * width + x] = out;
        }
    }
    return level;
}

}  // namespace d3dx

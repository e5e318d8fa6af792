#pragma once
// A picture in 0xAARRGGBB, top row first, and its Targa file.
#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    int width, height;
    std::vector<uint32_t> pixels;
    Picture(int w, int h) : width(w), height(h), pixels(size_t(w) * h, 0) {}
    void Fill(int left, int top, int right, int bottom, uint32_t color) {
        for (int y = top; y < bottom && y < height; ++y)
            for (int x = left; x < right && x < width; ++x) pixels[size_t(y) * width + x] = color;
    }
    // A filled box with a one-pixel border.
    void Box(int left, int top, int right, int bottom, uint32_t fill, uint32_t border) {
        Fill(left, top, right, bottom, border);
        Fill(left + 1, top + 1, right - 1, bottom - 1, fill);
    }
};

// Uncompressed 32-bit Targa, rows from the top (descriptor bit 5), 8 alpha bits.
inline std::string EncodeTga32(const Picture& p) {
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = char(p.width & 0xFF), out[13] = char(p.width >> 8);
    out[14] = char(p.height & 0xFF), out[15] = char(p.height >> 8);
    out[16] = 32;
    out[17] = 0x28;
    for (uint32_t c : p.pixels) {
        out += char(c & 0xFF), out += char((c >> 8) & 0xFF), out += char((c >> 16) & 0xFF), out += char(c >> 24);
    }
    return out;
}

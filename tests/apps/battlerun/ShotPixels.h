#pragma once
// Reading battlerun's 800 x 600 pictures (24-bit bottom-up BMP) in the tests.
#include <cstddef>
#include <cstdint>
#include <string>

// Red, green and blue of pixel (x, y), y from the top.
inline void Rgb(const std::string& bmp, int x, int y, int out[3]) {
    const size_t at = 54 + (size_t(599 - y) * 800 + size_t(x)) * 3;
    for (int c = 0; c < 3; ++c) out[c] = uint8_t(bmp[at + 2 - size_t(c)]);
}

// Pixels of the box that are mostly green (the console's digits and bars).
inline int GreenPixels(const std::string& bmp, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            int c[3];
            Rgb(bmp, x, y, c);
            n += c[1] >= 180 && c[0] < 140 && c[2] < 140;
        }
    return n;
}

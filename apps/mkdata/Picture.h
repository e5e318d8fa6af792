#pragma once
// A picture in 0xAARRGGBB, top row first, and its Targa and bitmap files.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx/BmpWriter.h"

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

// Uncompressed 32-bit DirectDraw surface (A8R8G8B8), one level.
inline std::string EncodeDds32(const Picture& p) {
    std::string out = "DDS ";
    auto u32 = [&out](uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) out += char((v >> shift) & 0xFF);
    };
    u32(124);
    u32(0x100F);  // caps, height, width, pitch, pixel format
    u32(uint32_t(p.height));
    u32(uint32_t(p.width));
    u32(uint32_t(p.width) * 4);
    out.append(4 + 4 + 44, '\0');  // depth, mip count, reserved
    u32(32);
    u32(0x41);  // RGB with alpha
    u32(0);
    u32(32);
    for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) u32(mask);
    u32(0x1000);  // texture
    out.append(16, '\0');
    for (uint32_t c : p.pixels) u32(c);
    return out;
}

// 24-bit bitmap; the alpha is dropped.
inline std::string EncodeBmp24(const Picture& p) {
    std::vector<uint8_t> bgr;
    bgr.reserve(p.pixels.size() * 3);
    for (uint32_t c : p.pixels) {
        bgr.push_back(uint8_t(c)), bgr.push_back(uint8_t(c >> 8)), bgr.push_back(uint8_t(c >> 16));
    }
    return d3dx::EncodeBmp24(uint32_t(p.width), uint32_t(p.height), bgr.data());
}

#pragma once
// A decoded image file: its description and its pixels, level by level. Levels hold
// A8R8G8B8 pixels (0xAARRGGBB words, top row first) unless the file stores DXT blocks,
// which are kept as they are.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3dx/ImageInfo.h"

namespace d3dx {

struct ImageLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bytes;

    uint32_t* Pixels() { return reinterpret_cast<uint32_t*>(bytes.data()); }
    const uint32_t* Pixels() const { return reinterpret_cast<const uint32_t*>(bytes.data()); }
};

struct Image {
    D3DXIMAGE_INFO info;
    D3DFORMAT storage = gfx::D3DFMT_A8R8G8B8;  // A8R8G8B8 or one of DXT1 to DXT5
    std::vector<ImageLevel> levels;

    // A level of A8R8G8B8 pixels of the given size.
    static ImageLevel MakeLevel(uint32_t width, uint32_t height);
};

// Reads the description of an image file in memory (BMP, TGA, DDS, JPEG or PNG). False
// when the data is no image of these kinds or its header is damaged.
bool ReadImageInfo(const void* data, size_t size, D3DXIMAGE_INFO* info);

// Decodes an image file in memory. False, with the image emptied, when the data is no
// image of these kinds or is damaged anywhere.
bool DecodeImage(const void* data, size_t size, Image* image);

// The largest mip chain length for the size (down to 1 x 1).
uint32_t FullMipCount(uint32_t width, uint32_t height);

}  // namespace d3dx

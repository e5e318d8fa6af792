/*
 * Recognises an image file in memory by its leading bytes and passes it to the matching decoder.
 * Reading the description and decoding the pixels share one path and differ only in the headerOnly
 * flag. A failed decode leaves an empty image, so decoders may return false with partial results
 * in place.
 */
#include "platform/d3dx/Image.h"

#include <cstring>

#include "platform/d3dx/ImageDecoders.h"

namespace d3dx {

namespace {

bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t length) {
    return size >= length && std::memcmp(data, magic, length) == 0;
}

// TGA has no signature: it is tried when no other kind matches.
bool Decode(const void* data, size_t size, Image* image, bool headerOnly) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    *image = Image();
    if (!bytes) return false;
    bool ok;
    if (StartsWith(bytes, size, "BM", 2))
        ok = DecodeBmp(bytes, size, image, headerOnly);
    else if (StartsWith(bytes, size, "DDS ", 4))
        ok = DecodeDds(bytes, size, image, headerOnly);
    else if (StartsWith(bytes, size, "\x89PNG\r\n\x1a\n", 8))
        ok = DecodePng(bytes, size, image, headerOnly);
    else if (StartsWith(bytes, size, "\xFF\xD8\xFF", 3))
        ok = DecodeJpeg(bytes, size, image, headerOnly);
    else
        ok = DecodeTga(bytes, size, image, headerOnly);
    if (!ok) *image = Image();
    return ok;
}

}  // namespace

ImageLevel Image::MakeLevel(uint32_t width, uint32_t height) {
    ImageLevel level;
    level.width = width;
    level.height = height;
    // Widened before multiplying so the product is not cut to 32 bits where size_t is larger. The
    // new bytes are zero.
    level.bytes.resize(size_t(width) * height * 4);
    return level;
}

bool ReadImageInfo(const void* data, size_t size, D3DXIMAGE_INFO* info) {
    Image image;
    if (!Decode(data, size, &image, true)) return false;
    // A null info turns the call into a plain check; on failure info is left untouched.
    if (info) *info = image.info;
    return true;
}

bool DecodeImage(const void* data, size_t size, Image* image) { return Decode(data, size, image, false); }

uint32_t FullMipCount(uint32_t width, uint32_t height) {
    uint32_t count = 1;
    // The shorter side stays at 1 while the longer one keeps halving: 8 x 2, 4 x 1, 2 x 1, 1 x 1
    // gives 4. A zero side counts as 1.
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++count;
    }
    return count;
}

}  // namespace d3dx

// PNG through libpng: every colour type, bit depth and interlacing, expanded to 8-bit
// BGRA. Library errors end the decode through longjmp back into ReadPng, whose frame
// holds no object with a destructor.
#include <csetjmp>
#include <cstring>

#include <png.h>

#include "platform/d3dx/ImageDecoders.h"

namespace d3dx {

using namespace gfx;

namespace {

struct MemorySource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (count > source->size - source->pos) png_error(png, "read past end");
    std::memcpy(out, source->data + source->pos, count);
    source->pos += count;
}

void OnWarning(png_structp, png_const_charp) {}

[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

D3DFORMAT ReportedFormat(int colourType, bool transparency) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY: return transparency ? D3DFMT_A8L8 : D3DFMT_L8;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return D3DFMT_A8L8;
        case PNG_COLOR_TYPE_RGB_ALPHA: return D3DFMT_A8R8G8B8;
        default: return transparency ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    }
}

// Sets the expansions; returns the number of passes the rows are read in.
int SetExpansion(png_structp png, png_infop info, int colourType, int bitDepth) {
    if (bitDepth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    return png_set_interlace_handling(png);
}

// The rows are read one at a time into the level, pass after pass, with no list of rows beside it.
bool ReadPng(png_structp png, png_infop info, MemorySource* source, Image* image, bool headerOnly) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, source, ReadFromMemory);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    int colourType = png_get_color_type(png, info), bitDepth = png_get_bit_depth(png, info);
    if (!ImageSizeAllowed(width, height)) return false;
    bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    image->info = {width, height, 1, 1, ReportedFormat(colourType, transparency), gfx::D3DRTYPE_TEXTURE,
                   D3DXIFF_PNG};
    if (headerOnly) return true;
    const int passes = SetExpansion(png, info, colourType, bitDepth);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) return false;
    image->levels.push_back(Image::MakeLevel(width, height));
    uint8_t* pixels = image->levels.back().bytes.data();
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels + size_t(y) * width * 4, nullptr);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, Image* image, bool headerOnly) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    png_set_user_limits(png, uint32_t(kMaxImagePixels), uint32_t(kMaxImagePixels));
    MemorySource source{data, size, 0};
    bool ok = ReadPng(png, info, &source, image, headerOnly);
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

}  // namespace d3dx

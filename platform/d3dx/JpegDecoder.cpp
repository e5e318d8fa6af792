// JPEG through libjpeg. Library errors end the decode through longjmp back into
// ReadJpeg, whose frame holds no object with a destructor; a premature end of the data,
// which libjpeg only warns about, also fails.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/d3dx/ImageDecoders.h"

namespace d3dx {

using namespace gfx;

namespace {

struct ErrorManager {
    // Must stay the first member: libjpeg hands back a pointer to base, and the callbacks cast it
    // to ErrorManager.
    jpeg_error_mgr base;
    jmp_buf jump;
    bool truncated;
};

// libjpeg requires that error_exit does not return, and its default handler ends the process.
[[noreturn]] void OnError(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // Negative levels are warnings. Other warnings and trace messages are dropped without failing
    // the decode.
    if (level < 0 && err->base.msg_code == JWRN_JPEG_EOF) err->truncated = true;
}

bool ReadJpeg(jpeg_decompress_struct* cinfo, ErrorManager* err, const uint8_t* data, size_t size, Image* image,
              bool headerOnly) {
    cinfo->err = jpeg_std_error(&err->base);
    // The overrides follow jpeg_std_error because it fills in the whole handler table.
    err->base.error_exit = OnError;
    err->base.emit_message = OnMessage;
    err->truncated = false;
    // Set before the first call that can raise an error. A jump may leave a partly filled level in
    // the image, which the caller discards.
    if (setjmp(err->jump)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(cinfo, TRUE);
    bool grey = cinfo->num_components == 1;
    // Other colour spaces, such as CMYK, are refused before any pixels are allocated.
    bool colourOk = grey || cinfo->jpeg_color_space == JCS_YCbCr || cinfo->jpeg_color_space == JCS_RGB;
    if (!colourOk || !ImageSizeAllowed(cinfo->image_width, cinfo->image_height)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    image->info = {cinfo->image_width, cinfo->image_height, 1, 1, grey ? D3DFMT_L8 : D3DFMT_X8R8G8B8,
                   gfx::D3DRTYPE_TEXTURE, D3DXIFF_JPG};
    if (headerOnly) {
        jpeg_destroy_decompress(cinfo);
        return true;
    }
    // Grey files are expanded too. The byte order B, G, R, A reads as 0xAARRGGBB on a
    // little-endian machine.
    cinfo->out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(cinfo);
    image->levels.push_back(Image::MakeLevel(cinfo->output_width, cinfo->output_height));
    uint8_t* pixels = image->levels.back().bytes.data();
    while (cinfo->output_scanline < cinfo->output_height) {
        // Recomputed each time, since jpeg_read_scanlines advances output_scanline.
        JSAMPROW row = pixels + size_t(cinfo->output_scanline) * cinfo->output_width * 4;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    // Tested last, as the end of the data may be met at any point of the reading.
    return !err->truncated;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, Image* image, bool headerOnly) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    return ReadJpeg(&cinfo, &err, data, size, image, headerOnly);
}

}  // namespace d3dx

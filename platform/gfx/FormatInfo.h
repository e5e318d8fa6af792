#pragma once
// Memory layout of the pixel formats the device stores.
#include <cstddef>
#include <cstdint>

#include "platform/gfx/D3D9Constants.h"

namespace gfx {

struct FormatInfo {
    uint32_t bytesPerPixel = 0;  // 0 for block-compressed and unknown formats
    uint32_t bytesPerBlock = 0;  // 4x4 blocks of DXT formats, else 0
    bool known = false;
};

FormatInfo GetFormatInfo(D3DFORMAT format);
bool IsCompressedFormat(D3DFORMAT format);
// Row pitch in bytes (a row of blocks for compressed formats).
uint32_t FormatPitch(D3DFORMAT format, uint32_t width);
// Number of rows of the pitch (rows of blocks for compressed formats).
uint32_t FormatRows(D3DFORMAT format, uint32_t height);
// Bytes of one image of the given size; 0 when the format is unknown.
size_t FormatImageSize(D3DFORMAT format, uint32_t width, uint32_t height);

}  // namespace gfx

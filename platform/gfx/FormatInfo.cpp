/*
 * Describes how pixel formats lie in memory and derives row pitch, row count and image size from
 * that one table. Formats stored per pixel and formats stored in 4x4 blocks take separate paths,
 * chosen by which of the two byte counts is not zero.
 */
#include "platform/gfx/FormatInfo.h"

namespace gfx {

FormatInfo GetFormatInfo(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_G16R16:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_INDEX32:
        return {4, 0, true};
    case D3DFMT_R8G8B8:
        return {3, 0, true};
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8L8:
    case D3DFMT_A8P8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_L16:
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_INDEX16:
        return {2, 0, true};
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
        return {1, 0, true};
    case D3DFMT_A16B16G16R16:
    case D3DFMT_Q16W16V16U16:
        return {8, 0, true};
    case D3DFMT_DXT1:
        return {0, 8, true};
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return {0, 16, true};
    default:
        // An unlisted format gets zeros and known = false, which makes its pitch and image size
        // zero.
        return {};
    }
}

bool IsCompressedFormat(D3DFORMAT format) { return GetFormatInfo(format).bytesPerBlock != 0; }

uint32_t FormatPitch(D3DFORMAT format, uint32_t width) {
    FormatInfo info = GetFormatInfo(format);
    // Partial blocks count as whole ones: a DXT1 row 10 pixels wide needs (10 + 3) / 4 = 3 blocks,
    // so 24 bytes.
    if (info.bytesPerBlock) return ((width + 3) / 4) * info.bytesPerBlock;
    return width * info.bytesPerPixel;
}

uint32_t FormatRows(D3DFORMAT format, uint32_t height) {
    return IsCompressedFormat(format) ? (height + 3) / 4 : height;
}

size_t FormatImageSize(D3DFORMAT format, uint32_t width, uint32_t height) {
    // Widened before multiplying, so the product is computed in size_t.
    return size_t(FormatPitch(format, width)) * FormatRows(format, height);
}

}  // namespace gfx

#pragma once
// Image description and constants of the D3DX texture functions.
#include <cstdint>

#include "platform/gfx/D3D9Constants.h"

namespace d3dx {

using gfx::D3DFORMAT;
using gfx::HRESULT;

enum D3DXIMAGE_FILEFORMAT : uint32_t {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
};

struct D3DXIMAGE_INFO {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Depth = 0;
    uint32_t MipLevels = 0;
    D3DFORMAT Format = gfx::D3DFMT_UNKNOWN;  // the format the file stores
    uint32_t ResourceType = 0;
    uint32_t ImageFileFormat = 0;
};

constexpr uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr uint32_t D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
constexpr uint32_t D3DX_FROM_FILE = 0xFFFFFFFDu;

constexpr uint32_t D3DX_FILTER_NONE = 1;
constexpr uint32_t D3DX_FILTER_POINT = 2;
constexpr uint32_t D3DX_FILTER_LINEAR = 3;
constexpr uint32_t D3DX_FILTER_TRIANGLE = 4;
constexpr uint32_t D3DX_FILTER_BOX = 5;

constexpr uint32_t D3DX_CHANNEL_RED = 1;
constexpr uint32_t D3DX_CHANNEL_BLUE = 2;
constexpr uint32_t D3DX_CHANNEL_GREEN = 4;
constexpr uint32_t D3DX_CHANNEL_ALPHA = 8;
constexpr uint32_t D3DX_CHANNEL_LUMINANCE = 16;

constexpr uint32_t D3DX_NORMALMAP_MIRROR_U = 1;
constexpr uint32_t D3DX_NORMALMAP_MIRROR_V = 2;
constexpr uint32_t D3DX_NORMALMAP_INVERTSIGN = 8;

// Largest pixel count the decoders accept (256 MiB as 32-bit pixels), whatever the sides: an
// 8192 x 8192 image in any format. The texture functions stretch an image to what the device
// takes.
constexpr uint64_t kMaxImagePixels = 1ull << 26;

inline bool ImageSizeAllowed(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxImagePixels && height <= kMaxImagePixels &&
           width * height <= kMaxImagePixels;
}

}  // namespace d3dx

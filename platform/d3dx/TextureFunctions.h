#pragma once
// The D3DX texture functions: image descriptions, textures from image files (with their
// mip chains) and empty textures, and normal maps from height images. Paths are game
// paths (platform/files/GamePath.h).
#include <cstddef>
#include <cstdint>

#include "platform/d3dx/ImageInfo.h"

namespace gfx {
class Device;
class Texture;
}  // namespace gfx

namespace d3dx {

// Largest image file read from disk: sixteen bytes for each of the kMaxImagePixels the
// decoders take, and a header. The widest pixels are eight bytes (a 16-bit RGBA PNG, with a
// filter byte for each row and the deflate and chunk framing, or an A16B16G16R16 DDS), and a
// DDS with its mip chain takes at most twice its top level (a one-pixel column's chain).
constexpr size_t kMaxImageFileBytes = size_t(kMaxImagePixels) * 16 + 128;

HRESULT D3DXGetImageInfoFromFileA(const char* path, D3DXIMAGE_INFO* info);
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, uint32_t size, D3DXIMAGE_INFO* info);

// A texture on the device. Width or height 0 or D3DX_DEFAULT give 256; sizes are limited to
// the device's largest texture; mip levels 0 or D3DX_DEFAULT give the whole chain; format
// D3DFMT_UNKNOWN gives A8R8G8B8.
HRESULT D3DXCreateTexture(gfx::Device* device, uint32_t width, uint32_t height, uint32_t mipLevels,
                          uint32_t usage, D3DFORMAT format, uint32_t pool, gfx::Texture** texture);

// A texture holding an image file. Width and height must be the image's size or a default
// value (images are not resized). Mip levels 0 or D3DX_DEFAULT give the whole chain, taken
// from the file where it has them and box-filtered otherwise. Format D3DFMT_UNKNOWN keeps a
// DXT file's format and gives A8R8G8B8 (X8R8G8B8 for images without alpha) otherwise.
// Pixels equal to a non-zero colour key become transparent black.
HRESULT D3DXCreateTextureFromFileExA(gfx::Device* device, const char* path, uint32_t width, uint32_t height,
                                     uint32_t mipLevels, uint32_t usage, D3DFORMAT format, uint32_t pool,
                                     uint32_t filter, uint32_t mipFilter, uint32_t colorKey,
                                     D3DXIMAGE_INFO* sourceInfo, void* palette, gfx::Texture** texture);
HRESULT D3DXCreateTextureFromFileInMemoryEx(gfx::Device* device, const void* data, uint32_t size, uint32_t width,
                                            uint32_t height, uint32_t mipLevels, uint32_t usage, D3DFORMAT format,
                                            uint32_t pool, uint32_t filter, uint32_t mipFilter, uint32_t colorKey,
                                            D3DXIMAGE_INFO* sourceInfo, void* palette, gfx::Texture** texture);

// Fills level 0 of dest (A8R8G8B8, same size as source) with the normals of the height
// field in one channel of source's level 0: n = normalise(amplitude * (h(x-1) - h(x+1)),
// amplitude * (h(y-1) - h(y+1)), 1) with heights in 0..1, neighbours wrapping at the edges
// (mirrored with the MIRROR flags), stored as 0.5 * n + 0.5 in red, green and blue, alpha
// 0xFF.
HRESULT D3DXComputeNormalMap(gfx::Texture* dest, gfx::Texture* source, const void* palette, uint32_t flags,
                             uint32_t channel, float amplitude);

}  // namespace d3dx

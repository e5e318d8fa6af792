#pragma once
// DXT1 to DXT5 blocks: 4 x 4 pixels each, 8 bytes (DXT1) or 16 bytes (DXT2 to DXT5).
#include <cstddef>
#include <cstdint>

#include "platform/d3dx/ImageInfo.h"

namespace d3dx {

bool IsDxtFormat(D3DFORMAT format);
// Bytes of one block; 0 for other formats.
uint32_t DxtBlockBytes(D3DFORMAT format);
// Bytes of a level of the given size.
size_t DxtLevelBytes(D3DFORMAT format, uint32_t width, uint32_t height);

// Expands one block into 16 pixels 0xAARRGGBB, rows of four. In DXT1 the three-colour mode's
// fourth colour is transparent black.
void DecodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint32_t pixels[16]);
// Compresses 16 pixels into one block (range fit between the extreme colours).
void EncodeDxtBlock(D3DFORMAT format, const uint32_t pixels[16], uint8_t* block);

// A whole level; blocks cover DxtLevelBytes bytes, pixels width x height.
void DecodeDxtLevel(D3DFORMAT format, const uint8_t* blocks, uint32_t width, uint32_t height, uint32_t* pixels);
void EncodeDxtLevel(D3DFORMAT format, const uint32_t* pixels, uint32_t width, uint32_t height, uint8_t* blocks);

// Rewrites blocks of one alpha-carrying format as another (DXT2 to DXT5 among themselves)
// without touching the colour part; false for other pairs.
bool TranscodeDxtAlpha(D3DFORMAT from, D3DFORMAT to, const uint8_t* source, size_t blockCount, uint8_t* dest);

}  // namespace d3dx

#pragma once
// 24-bit Windows bitmaps: 14-byte file header, 40-byte information header, rows from the
// bottom up, three bytes per pixel (blue, green, red), each row padded to four bytes.
#include <cstdint>
#include <string>

namespace d3dx {

// The file bytes for width x height pixels given as blue, green, red triplets, top row
// first, rows tightly packed.
std::string EncodeBmp24(uint32_t width, uint32_t height, const uint8_t* bgrTopDown);

// Writes such a file at a game path (platform/files/GamePath.h); false when the path is
// refused or the file cannot be written completely (the previous file is then kept).
bool SaveBmp24(const char* gamePath, uint32_t width, uint32_t height, const uint8_t* bgrTopDown);

}  // namespace d3dx

#pragma once
// The file-format decoders behind DecodeImage. Each fills image->info from the header and,
// unless headerOnly, the pixel levels; false when the data is damaged.
#include <cstddef>
#include <cstdint>

#include "platform/d3dx/Image.h"

namespace d3dx {

bool DecodeBmp(const uint8_t* data, size_t size, Image* image, bool headerOnly);
bool DecodeTga(const uint8_t* data, size_t size, Image* image, bool headerOnly);
bool DecodeDds(const uint8_t* data, size_t size, Image* image, bool headerOnly);
bool DecodeJpeg(const uint8_t* data, size_t size, Image* image, bool headerOnly);
bool DecodePng(const uint8_t* data, size_t size, Image* image, bool headerOnly);

}  // namespace d3dx

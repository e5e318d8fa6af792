#pragma once
// Box-filtered mip levels of A8R8G8B8 images.
#include "platform/d3dx/Image.h"

namespace d3dx {

// The next smaller level: each pixel averages the 2 x 2 pixels under it (a side of one
// pixel stays one pixel; an odd last column or row is averaged with itself).
ImageLevel DownsampleBox(const ImageLevel& source);

}  // namespace d3dx

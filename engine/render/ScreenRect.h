#pragma once
#include <array>
#include <cstdint>

// Pixels {left, top, right, bottom} of the back buffer; right and bottom exclusive.
using ScreenRect = std::array<int32_t, 4>;

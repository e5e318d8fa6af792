#pragma once
// The pre-transformed, coloured vertex of the render context's fade and shadow quads.
#include <cstdint>

#include "platform/gfx/D3D9Constants.h"

struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t color;
};
static_assert(sizeof(ScreenVertex) == 20);

inline constexpr uint32_t kScreenFvf = gfx::D3DFVF_XYZRHW | gfx::D3DFVF_DIFFUSE;

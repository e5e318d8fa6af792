#pragma once
// One sprite of a batch: a source rectangle of the batch's texture shown at a screen
// position, with its layer, pivot, rotation, scale and colour, and its four vertices.
#include <cstdint>

// Pre-transformed vertex of the batches and texture quads: position, rhw, colour, texel.
struct SpriteVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(SpriteVertex) == 28);

struct SpriteEntry {
    enum State : uint32_t { kFree = 0, kHidden = 1, kVisible = 2 };

    int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    int32_t x = 0, y = 0;
    uint32_t layer = 0;
    int32_t cx = 0, cy = 0;  // pivot, from the top-left corner
    int32_t angles[3] = {};  // 16-bit units; the third turns the picture
    float sx = 0.0f, sy = 0.0f;
    float alpha = 0.0f;
    uint32_t colour = 0;  // A8R8G8B8; alpha byte follows `alpha`
    uint32_t state = kFree;
    SpriteVertex vertices[4] = {};  // top-left, top-right, bottom-right, bottom-left
    uint32_t index = 0;
    SpriteEntry* next = nullptr;  // next entry of the same layer
};

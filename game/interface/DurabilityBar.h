#pragma once
// The three-colour durability bar of the member status panel and of the map mode's unit marks:
// one image row for each colour (high above 0.66 of the durability, middle above 0.33, low),
// cut to the ratio of its full length; nothing left shows an empty bar.
#include <cstdint>

#include "game/interface/ConsoleBatch.h"

struct DurabilityBar {
    int32_t left;     // the bar's left edge in the image
    int32_t length;   // its full length in pixels
    int32_t height;   // of each row
    int32_t highTop;  // the top of each colour's row
    int32_t middleTop;
    int32_t lowTop;
    int32_t emptyTop;  // the row the empty bar stands on
};

// The bar's picture for a ratio 0-1. Real is the type its length is worked out in: each picture
// keeps the rounding it was drawn with.
template <typename Real>
SpriteRect DurabilityBarRect(const DurabilityBar& bar, float ratio) {
    const int32_t right = int32_t(Real(ratio) * Real(bar.length) + Real(bar.left));
    if (ratio <= 0.0f) return {bar.left, bar.emptyTop, bar.left, bar.emptyTop + bar.height};
    const int32_t top = ratio <= 0.33f ? bar.lowTop : ratio <= 0.66f ? bar.middleTop : bar.highTop;
    return {bar.left, top, right, top + bar.height};
}

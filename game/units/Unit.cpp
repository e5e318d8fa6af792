#include "game/units/Unit.h"

#include <algorithm>

void CUnit::AdjustZoom(float delta) {
    if (Zoomed) {
        ZoomFactor = std::clamp(ZoomFactor + delta, 1.0f, 5.0f);
    }
}

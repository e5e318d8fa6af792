#pragma once
// The battle view's linear fog: the colour distant terrain and units fade into, and where.
#include <cstdint>

namespace battle_fog {

constexpr uint32_t kColour = 0xFFFFFF;  // 0x00RRGGBB
constexpr float kStart = 400.0f;
constexpr float kEnd = 500.0f;
constexpr float kDensity = 0.005f;

}  // namespace battle_fog

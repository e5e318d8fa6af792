#pragma once
// The per-mesh settings that select the mesh's generated vertex shader: nine flags, then the
// texture coordinate set (0 or 1) that receives the toon, shadow-map or sphere-map coordinate.
#include <cstdint>

struct ShaderKey {
    uint8_t bone = 0;
    uint8_t morph = 0;
    uint8_t lighting = 1;
    uint8_t fog = 0;
    uint8_t toon = 0;
    uint8_t stealth = 0;
    uint8_t shadowMap = 0;
    uint8_t sphereMap = 0;
    uint8_t textureAnim = 0;
    uint32_t toonStage = 0;
    uint32_t shadowMapStage = 0;
    uint32_t sphereMapStage = 0;
};
static_assert(sizeof(ShaderKey) == 24, "nine flag bytes, padding, three stage numbers");

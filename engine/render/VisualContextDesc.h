#pragma once
// The render context's start description, filled by the caller of Initialize.
#include <cstdint>

struct VisualContextDesc {
    uint8_t forceReference = 0;   // non-zero: reference rasterizer whatever the hardware offers
    uint8_t fullScreen = 0;       // non-zero: full screen, zero: window
    uint8_t stencilShadow = 0;    // non-zero: shadow quad made, shadow switch on
    uint32_t backBufferCount = 0;
    uint32_t resolution = 0;      // 0 640x480, 1 800x600, 2 1024x768, 3 1280x1024, 4 1600x1200
    uint32_t screen32 = 0;        // 1: 32-bit full-screen format, 0: 16-bit
    uint32_t texture32 = 0;       // 1: FullColor textures, 0: 16-bit formats
    uint32_t depthMode = 0;       // 0 D16, 1 D16+stencil, 2 D32, 3 D32+stencil; others as 2
};

// The game's set-up: full screen 800x600 with one back buffer, 32-bit screen and textures,
// stencil shadows, 32-bit depth with stencil.
inline VisualContextDesc GameVisualContextDesc() {
    VisualContextDesc desc;
    desc.fullScreen = 1;
    desc.stencilShadow = 1;
    desc.backBufferCount = 1;
    desc.resolution = 1;
    desc.screen32 = 1;
    desc.texture32 = 1;
    desc.depthMode = 3;
    return desc;
}

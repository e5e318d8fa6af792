#pragma once
// The banner line the render managers write to the debug log when they start and go.
#include <cstdint>

#include "engine/core/DebugLog.h"

inline void LogRenderBanner(const char* text) {
    DebugPrint("\n============================================== %s", text);
}

// The identifier the render objects show in their creation and release lines.
inline uint32_t RenderObjectId(const void* object) { return uint32_t(reinterpret_cast<uintptr_t>(object)); }

#pragma once
// The banner line the render managers write to the debug log when they start and go.
#include "engine/core/DebugLog.h"

inline void LogRenderBanner(const char* text) {
    DebugPrint("\n============================================== %s", text);
}

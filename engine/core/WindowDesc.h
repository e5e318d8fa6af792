#pragma once
// The window description an application fills in before its window is created. Texts are
// CP932; sizes are those of the client area.
#include <cstdint>
#include <string>

#include "platform/window/WindowMessages.h"

struct CWindowDesc {
    std::string caption;
    std::string className;
    int32_t x = CW_USEDEFAULT;
    int32_t y = CW_USEDEFAULT;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t style = 0;
    std::string icon;    // icon resource name (no resources here: not shown)
    std::string cursor;  // "ARROW" is the system arrow
    std::string menu;    // menu resource name (no resources here: no menu)
    bool centre = false;
    int background = BLACK_BRUSH;  // stock brush; the window paints nothing itself
};

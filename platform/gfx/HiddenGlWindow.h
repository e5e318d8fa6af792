#pragma once
// A hidden OpenGL-capable window of the window layer, for tests and tools that draw
// without the application's window.
#include <cstdint>

#include "platform/gfx/D3D9Types.h"

namespace gfx {

class HiddenGlWindow {
public:
    HiddenGlWindow(uint32_t width, uint32_t height);
    ~HiddenGlWindow();
    HiddenGlWindow(const HiddenGlWindow&) = delete;
    HiddenGlWindow& operator=(const HiddenGlWindow&) = delete;

    // Null when no window could be made (no video driver).
    NativeWindow Get() const { return m_window; }

private:
    NativeWindow m_window = nullptr;
};

}  // namespace gfx

/*
 * Owns one native window from construction to destruction, and keeps it only if it can carry
 * OpenGL.
 */
#include "platform/gfx/HiddenGlWindow.h"

#include "platform/window/NativeWindow.h"
#include "platform/window/SdlAccess.h"

namespace gfx {

HiddenGlWindow::HiddenGlWindow(uint32_t width, uint32_t height) {
    platform::NativeWindowDesc desc;
    desc.captionUtf8 = "gfx";
    desc.width = int32_t(width);
    desc.height = int32_t(height);
    m_window = platform::CreateNativeWindow(desc, platform::DefWindowProc);
    // Destroying an unsuitable window here means a non-null handle is always an OpenGL-capable
    // one.
    if (m_window && !platform::IsGlCapable(m_window)) {
        platform::DestroyWindow(m_window);
        m_window = nullptr;
    }
}

HiddenGlWindow::~HiddenGlWindow() {
    if (m_window) platform::DestroyWindow(m_window);
}

}  // namespace gfx

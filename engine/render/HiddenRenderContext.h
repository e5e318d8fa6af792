#pragma once
// A render context on a hidden window of its own, for tools that draw without the game's
// application: the window is made, the context started on it, and both are taken down in
// order (context first, then the window's binding).
#include <cstdint>
#include <memory>

#include "engine/render/Y3DVisualContext.h"
#include "platform/gfx/HiddenGlWindow.h"

class HiddenRenderContext {
public:
    enum class Start { Ok, NoDisplay, Failed };

    HiddenRenderContext(uint32_t width, uint32_t height);
    ~HiddenRenderContext();
    HiddenRenderContext(const HiddenRenderContext&) = delete;
    HiddenRenderContext& operator=(const HiddenRenderContext&) = delete;

    // NoDisplay when no window could be made (no video driver), Failed when the context did
    // not start.
    Start Initialize(const VisualContextDesc& desc);
    CY3DVisualContext& Context() { return *m_context; }

    // A tool's exit status for the start result, with the failure told on standard error:
    // 0 started, 77 no display (tests skip), 1 failed.
    static int ExitStatus(Start start, const char* tool);

private:
    gfx::HiddenGlWindow m_window;
    std::unique_ptr<CY3DVisualContext> m_context;
};

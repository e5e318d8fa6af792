/*
 * Binds a hidden window, starts a render context on it and maps the outcome to a tool's exit
 * status.
 */
#include "engine/render/HiddenRenderContext.h"

#include <cstdio>

#include "engine/render/RenderHost.h"

HiddenRenderContext::HiddenRenderContext(uint32_t width, uint32_t height) : m_window(width, height) {}

HiddenRenderContext::~HiddenRenderContext() {
    if (!m_context) return;
    // Reset by hand because members are destroyed only after this body, too late for the unbinding
    // that must follow it.
    m_context.reset();
    RenderHost::UseWindow(nullptr);
}

HiddenRenderContext::Start HiddenRenderContext::Initialize(const VisualContextDesc& desc) {
    // Leaves m_context null, so the destructor has nothing to undo.
    if (!m_window.Get()) return Start::NoDisplay;
    RenderHost::UseWindow(m_window.Get());
    m_context = std::make_unique<CY3DVisualContext>();
    return m_context->Initialize(&desc) ? Start::Ok : Start::Failed;
}

int HiddenRenderContext::ExitStatus(Start start, const char* tool) {
    if (start == Start::NoDisplay) {
        std::fprintf(stderr, "%s: no OpenGL window\n", tool);
        return 77;
    }
    if (start == Start::Failed) {
        std::fprintf(stderr, "%s: the render context could not start\n", tool);
        return 1;
    }
    return 0;
}

#pragma once
// A render context on the recording backend and a virtual adapter the test describes, with
// a hidden window of the window layer for the window mode and the debug log captured.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Y3DVisualContext.h"
#include "platform/gfx/HiddenGlWindow.h"
#include "platform/gfx/RecordingBackend.h"
#include "platform/gfx/VirtualAdapter.h"

class ContextFixture {
public:
    static constexpr uint32_t kWindowWidth = 320;
    static constexpr uint32_t kWindowHeight = 240;

    // The game's description: full screen 800x600, 32-bit, stencil shadows, depth mode 3.
    static VisualContextDesc GameDesc();

    // The window's drawable keeps its first size under the offscreen video driver: a context
    // that draws full screen on real OpenGL needs a window of the back buffer's size.
    explicit ContextFixture(bool recording = true, uint32_t windowWidth = kWindowWidth,
                            uint32_t windowHeight = kWindowHeight);
    ~ContextFixture();

    bool Initialize(const VisualContextDesc& desc);
    // The game's description in a window, with a scene begun.
    bool StartWindowedScene();
    bool Logged(const std::string& text) const;
    bool Called(const std::string& call) const;
    void ForgetCalls() { record.calls.clear(); }

    gfx::AdapterConfig adapter;
    gfx::RecordingBackend::Record record;
    std::unique_ptr<gfx::HiddenGlWindow> window;
    std::unique_ptr<CY3DVisualContext> context;
    std::vector<std::string> log;
};

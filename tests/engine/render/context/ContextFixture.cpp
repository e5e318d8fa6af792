/*
 * Sets up what a CY3DVisualContext reads from outside itself (window, backend, log sink, adapter)
 * and takes it down again afterwards. The adapter is handed over only in Initialize, so a test may
 * change its description up to that call. The calls and log lines collected on the way are what
 * Called and Logged search.
 */
#include "ContextFixture.h"

#include <algorithm>

#include "engine/core/DebugLog.h"
#include "engine/render/RenderHost.h"
#include "platform/gfx/Direct3D.h"

using namespace gfx;

VisualContextDesc ContextFixture::GameDesc() { return GameVisualContextDesc(); }

ContextFixture::ContextFixture(bool recording, uint32_t windowWidth, uint32_t windowHeight)
    : adapter(StandardAdapterConfig(1024, 768)) {
    window = std::make_unique<HiddenGlWindow>(windowWidth, windowHeight);
    RenderHost::UseWindow(window->Get());
    if (recording) SetBackendOverride([this] { return std::unique_ptr<Backend>(new RecordingBackend(&record)); });
    DebugLog.SetSink([this](const std::string& line) { log.push_back(line); });
    context = std::make_unique<CY3DVisualContext>();
}

ContextFixture::~ContextFixture() {
    // The context goes first, while its window, backend and sink still stand. The sink and the
    // backend factory capture this fixture, so both are cleared before its members go.
    context.reset();
    DebugLog.SetSink(nullptr);
    SetBackendOverride(nullptr);
    SetAdapterOverride(std::nullopt);
    RenderHost::UseWindow(nullptr);
}

bool ContextFixture::Initialize(const VisualContextDesc& desc) {
    SetAdapterOverride(adapter);
    return context->Initialize(&desc);
}

bool ContextFixture::StartWindowedScene() {
    VisualContextDesc desc = GameDesc();
    desc.fullScreen = 0;
    return Initialize(desc) && context->BeginRender();
}

bool ContextFixture::Logged(const std::string& text) const {
    return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

bool ContextFixture::Called(const std::string& call) const {
    return std::find(record.calls.begin(), record.calls.end(), call) != record.calls.end();
}

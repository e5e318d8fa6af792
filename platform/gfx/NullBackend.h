#pragma once
// Backend that draws nothing and keeps no trace: for runs without a display that still need a
// whole render context (models, terrain and their CPU data). Clears fill its back buffer in
// memory; draws are only counted.
#include <memory>

#include "platform/gfx/RecordingBackend.h"

namespace gfx {

class NullBackend : public RecordingBackend {
public:
    NullBackend() : RecordingBackend(&m_own) {}
    std::vector<std::string>* GetTrace() override { return nullptr; }

    // Makes Direct3DCreate9 use this backend and a standard adapter from now on, so that a
    // context starts without a display.
    static void Install();

private:
    Record m_own;
};

}  // namespace gfx

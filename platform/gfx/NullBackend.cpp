/*
 * Replaces both the adapter and the backend factory; each factory call makes a fresh NullBackend.
 */
#include "platform/gfx/NullBackend.h"

#include "platform/gfx/Direct3D.h"
#include "platform/gfx/VirtualAdapter.h"

namespace gfx {

void NullBackend::Install() {
    SetAdapterOverride(StandardAdapterConfig(1024, 768));
    SetBackendOverride([] { return std::unique_ptr<Backend>(new NullBackend()); });
}

}  // namespace gfx

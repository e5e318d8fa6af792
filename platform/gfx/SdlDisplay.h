#pragma once
// The adapter of the real display: the standard tables, with the display modes the
// screen really offers.
#include "platform/gfx/VirtualAdapter.h"

namespace gfx {

AdapterConfig DisplayAdapterConfig();

}  // namespace gfx

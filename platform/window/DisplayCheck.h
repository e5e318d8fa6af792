#pragma once
// Whether the program's windows would reach a screen a person sees. When no display answers,
// SDL falls back to drivers that draw nowhere (offscreen, dummy); those count only when
// SDL_VIDEODRIVER asks for them (tests, recordings).
#include <string>

namespace platform {

// Empty when windows reach a screen (or SDL_VIDEODRIVER names the driver); else one line
// saying why not. Starts SDL video on the calling thread and stops it again.
std::string MissingDisplay();

}  // namespace platform

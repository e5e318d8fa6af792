#pragma once
// Whether the program's windows would reach a screen a person sees. When no display answers,
// SDL falls back to drivers that draw nowhere (offscreen, dummy); those count only when
// SDL_VIDEODRIVER asks for them (tests, recordings). The check is made where the window layer
// starts SDL's video for its first window, so video starts once.
#include <string>

namespace platform {

// From now on the first window is refused, instead of drawn nowhere, when video finds no
// screen (unless SDL_VIDEODRIVER names the driver). Call before the first window; any thread.
void RequireVisibleScreen();

// Empty while no window was refused for want of a screen; else one line saying why. Any thread.
std::string MissingDisplay();

// Inside the window layer: starts SDL video on the calling thread; false (video stopped again,
// the reason kept for MissingDisplay when a screen is required) when it does not start or, with
// a screen required, found none. On X11, a display lost later ends the process with status 1
// after one line on standard error.
bool StartVideo();

}  // namespace platform

#pragma once
// Inside the window layer: one SDL event as the window messages it becomes (table in
// NativeWindow.h).
#include "platform/window/WindowMessages.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The SDL window id an event is meant for; 0 when it names none.
std::uint32_t EventWindowId(const SDL_Event& event);

// Appends the messages the event becomes for the window target. SDL_QUIT gives the close
// command; the caller sends it to every window.
void TranslateEvent(const SDL_Event& event, HWND target, std::vector<WindowMessage>& out);

// Virtual-key code of an SDL scancode (0 when the key has none).
std::uint32_t ScancodeToVirtualKey(SDL_Scancode scancode);

}  // namespace platform

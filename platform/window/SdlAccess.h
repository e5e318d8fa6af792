#pragma once
// What other platform modules (the render device, input, IME, message box) need of the window
// layer's SDL side. Only platform/ code includes this.
//
// Event listeners: the window thread's pump hands every SDL event it takes (window, keyboard,
// mouse, joystick, text events; including events for no window) to each listener, in the order
// they were added, before the event is translated into window messages. Listeners run on the
// window thread; add and remove them on that thread (removal from inside OnSdlEvent is safe:
// a removed listener gets no further events). The window layer's own wake-up events are not
// passed on.
#include "platform/window/WindowMessages.h"

#include <cstdint>

struct SDL_Window;
union SDL_Event;

namespace platform {

// The SDL window behind a handle (null for a dead handle). The render device creates its GL
// context on it; the window layer keeps owning it.
SDL_Window* GetSdlWindow(HWND hwnd);

// The live window with this SDL window id, or null.
HWND FindWindowBySdlId(std::uint32_t sdlWindowId);

// Keeps "what: why" as the reason VideoFailure reports; why is SDL's current error when
// null. Any thread.
void NoteVideoFailure(const char* what, const char* why = nullptr);

class EventListener {
public:
    virtual void OnSdlEvent(const SDL_Event& event) = 0;

protected:
    ~EventListener() = default;
};

void AddEventListener(EventListener* listener);
void RemoveEventListener(EventListener* listener);

}  // namespace platform

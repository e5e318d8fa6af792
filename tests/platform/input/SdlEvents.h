/*
 * Builds zeroed SDL events, fills in the fields that the tests need and, except in EditingEvent,
 * puts them on SDL's queue. SDL_PushEvent copies the event, so the locals may go out of scope at
 * once. Pushed events reach a device only after the test polls and hands them on.
 */
#pragma once
// SDL events for the input tests, made or pushed as the system would send them.
#include <SDL.h>

namespace input_test {

// Only the scancode is set, not the key symbol, so code under test must go by key position.
inline void PushKey(SDL_Scancode scancode, bool down, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

inline void PushMotion(int x, int y, int xrel, int yrel) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = xrel;
    event.motion.yrel = yrel;
    SDL_PushEvent(&event);
}

inline void PushButton(int button, bool down, int x = 0, int y = 0) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = static_cast<Uint8>(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

// A flipped wheel keeps the sign of notches and sets just the direction, leaving the reversal to
// the receiver.
inline void PushWheel(int notches, bool flipped = false) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
}

inline void PushFocus(bool gained, Uint32 windowId = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowId;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
}

// start and length count characters. The event's buffer is 32 bytes with the terminator, so longer
// text is cut and needs SDL_TEXTEDITING_EXT instead.
inline SDL_Event EditingEvent(const char* utf8, int start, int length) {
    SDL_Event event{};
    event.type = SDL_TEXTEDITING;
    SDL_strlcpy(event.edit.text, utf8, sizeof(event.edit.text));
    event.edit.start = start;
    event.edit.length = length;
    return event;
}

inline void PushEditing(const char* utf8, int start, int length) {
    SDL_Event event = EditingEvent(utf8, start, length);
    SDL_PushEvent(&event);
}

inline void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof(event.text.text));
    SDL_PushEvent(&event);
}

}  // namespace input_test

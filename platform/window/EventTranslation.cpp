/*
 * Turns SDL events into the window messages that Windows would send. TranslateEvent picks a
 * translator by event type, and each one appends to the caller's list without clearing it, so one
 * event may add none, one or several messages in delivery order. Keys go through
 * ScancodeToVirtualKey, while typed text arrives as separate SDL events and becomes WM_CHAR
 * messages. EventWindowId tells which SDL window an event belongs to; the caller supplies the
 * target handle.
 */
#include "platform/window/EventTranslation.h"

#include "platform/encoding/Encoding.h"
#include "platform/window/VirtualKeys.h"

namespace platform {
namespace {

// Pairs one physical key with its virtual key. Several scancodes may share a virtual key, as left
// and right Ctrl do, so the table can be read in this direction only.
struct KeyEntry {
    SDL_Scancode scancode;
    std::uint32_t vk;
};

// Keys outside the contiguous runs handled in ScancodeToVirtualKey; US positions.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_KP_COMMA, VK_SEPARATOR},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
    {SDL_SCANCODE_APPLICATION, VK_APPS},
    {SDL_SCANCODE_LCTRL, VK_CONTROL},
    {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LALT, VK_MENU},
    {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_LGUI, VK_LWIN},
    {SDL_SCANCODE_RGUI, VK_RWIN},
    {SDL_SCANCODE_INTERNATIONAL1, VK_OEM_102},   // Ro
    {SDL_SCANCODE_INTERNATIONAL2, VK_KANA},      // Katakana / Hiragana
    {SDL_SCANCODE_INTERNATIONAL3, VK_OEM_5},     // Yen
    {SDL_SCANCODE_INTERNATIONAL4, VK_CONVERT},   // Henkan
    {SDL_SCANCODE_INTERNATIONAL5, VK_NONCONVERT},  // Muhenkan
    {SDL_SCANCODE_LANG5, VK_KANJI},              // Zenkaku / Hankaku
};

// Keys Windows marks as extended in the key message's lParam.
bool IsExtendedKey(SDL_Scancode sc) {
    // The flag separates keys that share a virtual key: Enter on the keypad and the main Enter
    // both give VK_RETURN, but only the keypad's is extended.
    switch (sc) {
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_KP_DIVIDE:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_PRINTSCREEN:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_APPLICATION:
        return true;
    default:
        return false;
    }
}

// Control characters that a key message turns into (the system's TranslateMessage).
std::uint32_t CharOfKey(std::uint32_t vk) {
    switch (vk) {
    case VK_RETURN:
        return 13;
    case VK_BACK:
        return 8;
    case VK_TAB:
        return 9;
    case VK_ESCAPE:
        return 27;
    // Printable characters give 0 because they arrive through TranslateTextEvent; returning them
    // here as well would type them twice.
    default:
        return 0;
    }
}

// WM_SIZE of the given kind with the window's client size.
void PushSize(HWND target, SDL_Window* sdl, WPARAM kind, std::vector<WindowMessage>& out) {
    int w = 0;
    int h = 0;
    // A minimised or unknown window reports 0 by 0.
    if (sdl != nullptr && kind != SIZE_MINIMIZED) {
        SDL_GetWindowSize(sdl, &w, &h);
    }
    // Width goes in the low word and height in the high word: 640 by 480 gives 0x01E00280.
    out.push_back({target, WM_SIZE, kind, MAKELPARAM(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h))});
}

// A plain size change reports the window's state; nothing while it is minimised.
void PushSizeChange(HWND target, SDL_Window* sdl, std::vector<WindowMessage>& out) {
    // An unknown window has no flags and so counts as restored.
    const Uint32 flags = sdl ? SDL_GetWindowFlags(sdl) : 0;
    if ((flags & SDL_WINDOW_MINIMIZED) == 0) {
        PushSize(target, sdl, (flags & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED, out);
    }
}

void TranslateWindowEvent(const SDL_WindowEvent& e, HWND target, std::vector<WindowMessage>& out) {
    // This can be null when the window is already gone; the size helpers accept that.
    SDL_Window* sdl = SDL_GetWindowFromID(e.windowID);
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
        // Closing is sent as a system command, so the receiver decides whether the window really
        // closes.
        out.push_back({target, WM_SYSCOMMAND, SC_CLOSE, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // The application is activated before its window; on losing focus the order is reversed.
        out.push_back({target, WM_ACTIVATEAPP, 1, 0});
        out.push_back({target, WM_ACTIVATE, WA_ACTIVE, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.push_back({target, WM_ACTIVATE, WA_INACTIVE, 0});
        out.push_back({target, WM_ACTIVATEAPP, 0, 0});
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        PushSize(target, sdl, SIZE_MINIMIZED, out);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        PushSize(target, sdl, SIZE_MAXIMIZED, out);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        PushSize(target, sdl, SIZE_RESTORED, out);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        PushSizeChange(target, sdl, out);
        break;
    default:
        break;
    }
}

void TranslateKeyEvent(const SDL_KeyboardEvent& e, HWND target, std::vector<WindowMessage>& out) {
    const std::uint32_t vk = ScancodeToVirtualKey(e.keysym.scancode);
    // A key with no virtual key produces no message at all.
    if (vk == 0) {
        return;
    }
    const bool down = e.type == SDL_KEYDOWN;
    // The Alt key itself counts as Alt, since its own release may come with the modifier already
    // cleared.
    const bool alt = (e.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
    LPARAM lParam = 1;  // repeat count
    if (IsExtendedKey(e.keysym.scancode)) {
        lParam |= KF_EXTENDED_BIT;
    }
    if (alt) {
        lParam |= KF_ALTDOWN_BIT;
    }
    // A release always follows a held key, and a repeat means the key was already down. Releasing
    // right Ctrl therefore sets the extended, previous-state and up bits on top of the count of 1.
    if (!down || e.repeat) {
        lParam |= KF_REPEAT_BIT;  // previous key state: down
    }
    if (!down) {
        lParam |= KF_UP_BIT;
    }
    // Alt combinations and F10 travel as system key messages, as on Windows.
    const bool system = alt || vk == VK_F10;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    out.push_back({target, message, vk, lParam});
    // The character follows its key message: Enter gives WM_KEYDOWN with VK_RETURN, then WM_CHAR
    // with 13. Auto-repeats give characters too; system keys and releases don't.
    if (down && message == WM_KEYDOWN) {
        if (std::uint32_t ch = CharOfKey(vk)) {
            out.push_back({target, WM_CHAR, ch, lParam});
        }
    }
}

void TranslateTextEvent(const SDL_TextInputEvent& e, HWND target, std::vector<WindowMessage>& out) {
    const std::string cp932 = Utf8ToCp932(e.text);
    // Each CP932 byte is its own message, so a double-byte character takes two: hiragana A arrives
    // as 0x82, then 0xA0. The unsigned type keeps bytes from 0x80 up from turning into negative
    // values.
    for (unsigned char byte : cp932) {
        out.push_back({target, WM_CHAR, byte, 1});
    }
}

}  // namespace

// Maps by key position, not by the user's layout: the key at the US Q position gives 'Q' whatever
// is printed on it. Contiguous runs are computed, the rest is looked up in kKeys, and 0 means no
// equivalent.
std::uint32_t ScancodeToVirtualKey(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        return 'A' + (sc - SDL_SCANCODE_A);
    }
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
        return '1' + (sc - SDL_SCANCODE_1);
    }
    // SDL places 0 after 9, while the character '0' comes before '1', so it can't join the run
    // above.
    if (sc == SDL_SCANCODE_0) {
        return '0';
    }
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) {
        return VK_F1 + (sc - SDL_SCANCODE_F1);
    }
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) {
        // SDL's F13 to F24 don't directly follow F12, but the virtual keys do: F13 is VK_F1 + 12.
        return VK_F1 + 12 + (sc - SDL_SCANCODE_F13);
    }
    // The keypad has the same order, 1 to 9 and then 0, so keypad 0 is in kKeys.
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) {
        return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
    }
    for (const KeyEntry& entry : kKeys) {
        if (entry.scancode == sc) {
            return entry.vk;
        }
    }
    return 0;
}

// Returns 0 for events tied to no window, SDL_QUIT among them; SDL never gives a real window that
// id. Mouse and text-editing events have an id here although TranslateEvent makes no message from
// them.
std::uint32_t EventWindowId(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_TEXTINPUT:
        return event.text.windowID;
    case SDL_TEXTEDITING:
        return event.edit.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    case SDL_MOUSEWHEEL:
        return event.wheel.windowID;
    default:
        return 0;
    }
}

void TranslateEvent(const SDL_Event& event, HWND target, std::vector<WindowMessage>& out) {
    switch (event.type) {
    // Quitting asks the target to close just as its close button does, so both take the same path
    // in the receiver.
    case SDL_QUIT:
        out.push_back({target, WM_SYSCOMMAND, SC_CLOSE, 0});
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window, target, out);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKeyEvent(event.key, target, out);
        break;
    case SDL_TEXTINPUT:
        TranslateTextEvent(event.text, target, out);
        break;
    default:
        break;
    }
}

}  // namespace platform

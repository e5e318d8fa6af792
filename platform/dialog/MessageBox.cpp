#include "platform/dialog/MessageBox.h"

#include "platform/dialog/DrawnBox.h"

#include "platform/encoding/Encoding.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/SdlAccess.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

struct Button {
    int id;
    const char* label;
};

std::vector<Button> ButtonsOf(UINT style) {
    switch (style & 0x0F) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "Yes"}, {IDNO, "No"}};
    default:
        return {{IDOK, "OK"}};
    }
}

size_t DefaultIndex(UINT style, size_t count) {
    size_t index = (style & MB_DEFBUTTON3) ? 2 : (style & MB_DEFBUTTON2) ? 1 : 0;
    return index < count ? index : 0;
}

Uint32 IconFlags(UINT style) {
    switch (style & 0xF0) {
    case MB_ICONERROR:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

bool IsHeadlessDriver(const char* driver) {
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Escape and the window's close answer Cancel, or the default button where there is none.
size_t EscapeIndex(const std::vector<Button>& buttons, size_t defaultIndex) {
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].id == IDCANCEL) return i;
    }
    return defaultIndex;
}

// SDL's own box, where this program cannot draw one: it cannot draw Japanese text on X11.
int ShowSdlBox(SDL_Window* parent, const std::string& caption, const std::string& text, UINT style,
               const std::vector<Button>& buttons, size_t defaultIndex) {
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        if (i == defaultIndex) {
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        }
        if (buttons[i].id == IDCANCEL || (buttons.size() == 1)) {
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        }
        data.push_back({flags, buttons[i].id, buttons[i].label});
    }
    SDL_MessageBoxData box{IconFlags(style), parent, caption.c_str(), text.c_str(),
                           static_cast<int>(data.size()), data.data(), nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        return buttons[defaultIndex].id;
    }
    // Closing the box without a button answers as Escape would.
    return chosen >= 0 ? chosen : (buttons.back().id == IDCANCEL ? IDCANCEL : buttons[defaultIndex].id);
}

void WriteToStandardError(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

}  // namespace

bool IsMessageBoxHeadless() {
    const char* headless = std::getenv("GM_HEADLESS");
    if (headless != nullptr && headless[0] != '\0' && std::strcmp(headless, "0") != 0) {
        return true;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return IsHeadlessDriver(SDL_GetCurrentVideoDriver());
    }
    if (IsHeadlessDriver(std::getenv("SDL_VIDEODRIVER"))) {
        return true;
    }
    return !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY");
}

int MessageBox(HWND owner, const char* textCp932, const char* captionCp932, UINT style) {
    const std::string text = Cp932ToUtf8(textCp932 ? textCp932 : "");
    const std::string caption = Cp932ToUtf8(captionCp932 ? captionCp932 : "");
    const std::vector<Button> buttons = ButtonsOf(style);
    const size_t defaultIndex = DefaultIndex(style, buttons.size());
    // Every box is told on the terminal too: it may stand behind other windows, or nobody
    // may be at the screen.
    WriteToStandardError(caption, text);
    if (IsMessageBoxHeadless()) {
        return buttons[defaultIndex].id;
    }
    // SDL wants the parent used on its own thread; only a shown window of this thread qualifies.
    SDL_Window* parent = IsWindowVisible(owner) ? GetSdlWindow(owner) : nullptr;
    DrawnBoxRequest request{parent, caption, textCp932 ? textCp932 : "", {}, defaultIndex, EscapeIndex(buttons, defaultIndex),
                            (style & MB_TOPMOST) != 0};
    for (const Button& button : buttons) request.labels.push_back(button.label);
    if (const std::optional<size_t> chosen = ShowDrawnBox(request)) return buttons[*chosen].id;
    return ShowSdlBox(parent, caption, text, style, buttons, defaultIndex);
}

}  // namespace platform

#include "platform/dialog/MessageBox.h"

#include "platform/dialog/DrawnBox.h"

#include "platform/encoding/Encoding.h"
#include "platform/window/NativeWindow.h"
#include "platform/window/SdlAccess.h"

#include <SDL.h>

#include <atomic>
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

void WriteToStandardError(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

bool g_toStandardError = false;
std::atomic<unsigned> g_boxesShown{0};

}  // namespace

void SendMessageBoxesToStandardError() { g_toStandardError = true; }

unsigned MessageBoxesShown() { return g_boxesShown.load(); }

bool IsMessageBoxHeadless() {
    if (g_toStandardError) return true;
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
    ++g_boxesShown;
    if (IsMessageBoxHeadless()) {
        return buttons[defaultIndex].id;
    }
    // SDL wants the parent used on its own thread; only a shown window of this thread qualifies.
    SDL_Window* parent = IsWindowVisible(owner) ? GetSdlWindow(owner) : nullptr;
    DrawnBoxRequest request{parent, caption, textCp932 ? textCp932 : "", {}, defaultIndex, EscapeIndex(buttons, defaultIndex),
                            (style & MB_TOPMOST) != 0};
    for (const Button& button : buttons) request.labels.push_back(button.label);
    // Where the box cannot be drawn (no Japanese font, video running on another thread) the
    // text on standard error stands alone: SDL's own box would show it garbled and keep the
    // process from ending on SIGTERM.
    const std::optional<size_t> chosen = ShowDrawnBox(request);
    return buttons[chosen.value_or(defaultIndex)].id;
}

}  // namespace platform

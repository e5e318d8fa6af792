#include "platform/window/DisplayCheck.h"

#include "platform/window/WindowRegistry.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace platform {
namespace {

// SDL's drivers that found no display of theirs write their complaints on standard error
// (Wayland's about XDG_RUNTIME_DIR); the probe keeps them off the terminal.
class QuietStandardError {
public:
    QuietStandardError() : saved_(dup(STDERR_FILENO)) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

std::atomic<bool> g_screenRequired{false};

SharedText& MissingText() {
    static SharedText text;
    return text;
}

bool DrawsNowhere(const char* driver) {
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool DriverAsked() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked != nullptr && asked[0] != '\0';
}

std::string Where() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return "DISPLAY is not set";
    return std::string("DISPLAY=") + display + " does not answer";
}

void NoteMissingDisplay() {
    MissingText().Set("no screen to show the window on (" + Where() +
                      "); start it at a desktop, or set SDL_VIDEODRIVER=offscreen to run it without a visible window");
}

// Xlib calls this when the connection to the X server breaks (the server ended, as at a
// log-out) and exits the process once it returns, running static destructors while the
// program's threads still run, which aborts. No window of the program can be used again:
// the process ends at once, in one line, leaving what it has written as it is (files are
// replaced whole, so none is cut short).
int EndOnLostDisplay(Display* display) {
    const char* name = display != nullptr ? DisplayString(display) : "";
    std::fprintf(stderr, "%s: the connection to the display %s was lost; ending\n", program_invocation_short_name,
                 name);
    _exit(1);
}

// SDL's drivers other than X11 keep the default.
void EndOnLostX11Display() {
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) XSetIOErrorHandler(&EndOnLostDisplay);
}

}  // namespace

void RequireVisibleScreen() { g_screenRequired = true; }

std::string MissingDisplay() { return MissingText().Get(); }

bool StartVideo() {
    const bool check = g_screenRequired && !DriverAsked();
    bool started = false;
    {
        std::optional<QuietStandardError> quiet;
        if (check) quiet.emplace();
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (started && (!check || !DrawsNowhere(SDL_GetCurrentVideoDriver()))) {
        EndOnLostX11Display();
        return true;
    }
    if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (check) NoteMissingDisplay();
    // SDL keeps per-thread data (its error text) that it frees only for threads it made.
    SDL_TLSCleanup();
    return false;
}

}  // namespace platform

#include "platform/window/DisplayCheck.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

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

bool DrawsNowhere(const char* driver) {
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

std::string Where() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return "DISPLAY is not set";
    return std::string("DISPLAY=") + display + " does not answer";
}

}  // namespace

std::string MissingDisplay() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked != nullptr && asked[0] != '\0') return {};
    std::string driver;
    {
        QuietStandardError quiet;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            driver = SDL_GetCurrentVideoDriver();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        SDL_TLSCleanup();
    }
    if (!driver.empty() && !DrawsNowhere(driver.c_str())) return {};
    return "no screen to show the window on (" + Where() +
           "); start it at a desktop, or set SDL_VIDEODRIVER=offscreen to run it without a visible window";
}

}  // namespace platform

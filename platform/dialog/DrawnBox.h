#pragma once
// A message box in a window of its own, drawn by this program (see BoxPicture.h), on the
// thread that runs SDL video (or one that can start it). It answers the Return key with the
// focused button, Escape and the window's close with the escape button, Tab and the arrow
// keys move the focus, and a click chooses a button. A quit request (SIGTERM, SIGINT) closes
// it as Escape would and stays queued for the program. Events of other windows wait until it
// has closed.
#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DrawnBoxRequest {
    SDL_Window* parent = nullptr;  // a shown window of the calling thread, or null
    std::string captionUtf8;
    std::string textCp932;
    std::vector<std::string> labels;  // ASCII
    size_t defaultIndex = 0;
    size_t escapeIndex = 0;
    bool topmost = false;
};

// The index of the button chosen, or nothing when the box could not be shown here (no
// Japanese font, no video on this thread, no window).
std::optional<size_t> ShowDrawnBox(const DrawnBoxRequest& request);

// Whether a quit request waits in SDL's queue.
bool QuitRequested();

}  // namespace platform

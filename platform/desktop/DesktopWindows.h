#pragma once
// The top-level windows of the user's desktop, looked up by title, in place of a search for a
// window by its title (FindWindow). Only an X11 session can be searched: a Wayland session
// shows no other program's windows.
#include <memory>
#include <string>

namespace platform {

class DesktopWindows {
public:
    virtual ~DesktopWindows() = default;
    // Whether a top-level window of any program has exactly this title (UTF-8).
    virtual bool HasWindowTitled(const std::string& title) = 0;
};

// The windows of the X11 display named by DISPLAY; null when there is none, when the session
// is a Wayland one (WAYLAND_DISPLAY set) or when the display cannot be opened.
std::unique_ptr<DesktopWindows> OpenDesktopWindows();

}  // namespace platform

#include "platform/desktop/DesktopWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// A window can go while it is being looked at: its errors are not the program's.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

class X11DesktopWindows : public DesktopWindows {
public:
    explicit X11DesktopWindows(Display* display)
        : m_display(display),
          m_netWmName(XInternAtom(display, "_NET_WM_NAME", False)),
          m_utf8String(XInternAtom(display, "UTF8_STRING", False)) {}
    ~X11DesktopWindows() override { XCloseDisplay(m_display); }

    // Top-level windows are the root's children; under a window manager that puts a frame
    // round each, the frames' children.
    bool HasWindowTitled(const std::string& title) override {
        const XErrorHandler previous = XSetErrorHandler(IgnoreError);
        bool found = false;
        for (Window frame : Children(DefaultRootWindow(m_display))) {
            found = IsTitled(frame, title);
            for (Window client : found ? std::vector<Window>() : Children(frame)) {
                if ((found = IsTitled(client, title))) break;
            }
            if (found) break;
        }
        XSync(m_display, False);
        XSetErrorHandler(previous);
        return found;
    }

private:
    std::vector<Window> Children(Window window) const {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        std::vector<Window> out;
        if (XQueryTree(m_display, window, &root, &parent, &children, &count) != 0 && children != nullptr) {
            out.assign(children, children + count);
        }
        if (children != nullptr) XFree(children);
        return out;
    }

    // The EWMH title (UTF-8) when the window has one, else WM_NAME in whatever encoding it
    // names.
    bool IsTitled(Window window, const std::string& title) const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, window, m_netWmName, 0, 1024, False, m_utf8String, &type, &format, &count,
                               &after, &data) == Success &&
            data != nullptr) {
            const bool same = type == m_utf8String && format == 8 && after == 0 &&
                              std::string(reinterpret_cast<const char*>(data), count) == title;
            XFree(data);
            return same;
        }
        if (data != nullptr) XFree(data);
        XTextProperty name{};
        if (XGetWMName(m_display, window, &name) == 0 || name.value == nullptr) return false;
        char** list = nullptr;
        int items = 0;
        bool same = false;
        if (Xutf8TextPropertyToTextList(m_display, &name, &list, &items) >= Success && list != nullptr) {
            same = items == 1 && title == list[0];
            XFreeStringList(list);
        }
        XFree(name.value);
        return same;
    }

    Display* m_display;
    Atom m_netWmName;
    Atom m_utf8String;
};

}  // namespace

std::unique_ptr<DesktopWindows> OpenDesktopWindows() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (display == nullptr || *display == '\0' || (wayland != nullptr && *wayland != '\0')) return nullptr;
    Display* opened = XOpenDisplay(display);
    if (opened == nullptr) return nullptr;
    return std::make_unique<X11DesktopWindows>(opened);
}

}  // namespace platform

#pragma once
// A desktop of a test's own: Xvfb on a free display with a window manager (or none), the
// test's environment pointed at it (DISPLAY, no Wayland) and a connection to it for reading
// what the window manager keeps on its windows. Everything stops at the end of the scope.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ScopedEnv.h"
#include "tests/support/VirtualDisplay.h"

inline bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Polls until check() holds, up to ten seconds.
template <class Check>
bool Soon(Check check) {
    for (int i = 0; i < 1000; ++i) {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return check();
}

// A list property of 32-bit items (windows, atoms, cardinals) of the window; empty when unset.
inline std::vector<unsigned long> ListProperty(Display* display, Window window, const char* property, Atom kind) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1024, False, kind, &type,
                           &format, &count, &after, &data) == Success &&
        type == kind && format == 32) {
        out.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    }
    if (data != nullptr) XFree(data);
    return out;
}

inline std::vector<Window> WindowList(Display* display, Window window, const char* property) {
    const std::vector<unsigned long> items = ListProperty(display, window, property, XA_WINDOW);
    return std::vector<Window>(items.begin(), items.end());
}

// Whether a top-level window titled title (any, when title is empty) is shown on the display: a
// new connection each look, so that none is left open when the server ends.
inline bool WindowShownOn(const std::string& name, const std::string& title = "") {
    Display* x = XOpenDisplay(name.c_str());
    if (x == nullptr) return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    bool shown = false;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && !shown; ++i) {
            char* fetched = nullptr;
            XWindowAttributes attributes{};
            const bool titled = title.empty() || (XFetchName(x, children[i], &fetched) != 0 && fetched != nullptr &&
                                                  title == fetched);
            shown = titled && XGetWindowAttributes(x, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable;
            if (fetched != nullptr) XFree(fetched);
        }
    }
    if (children != nullptr) XFree(children);
    XCloseDisplay(x);
    return shown;
}

class DesktopDisplay {
public:
    // Check Ready() (and Missing() for what was not there) before use.
    explicit DesktopDisplay(const char* manager) {
        if (!OnPath("Xvfb")) {
            m_missing = "Xvfb is not installed";
            return;
        }
        if (manager != nullptr && !OnPath(manager)) {
            m_missing = std::string(manager) + " is not installed";
            return;
        }
        m_server.emplace(std::vector<std::string>{"-screen", "0", "640x480x24", "-nolisten", "tcp"});
        if (m_server->Name().empty()) return;
        m_displayEnv.emplace("DISPLAY", m_server->Name().c_str());
        m_waylandEnv.emplace("WAYLAND_DISPLAY", nullptr);
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr || manager == nullptr) return;
        m_manager.emplace(std::vector<std::string>{manager});
        // Running once it names its check window on the root.
        m_managerUp = m_manager->Started() &&
                      Soon([&] { return WindowList(m_display, Root(), "_NET_SUPPORTING_WM_CHECK").size() == 1; });
    }
    ~DesktopDisplay() {
        m_manager.reset();
        if (m_display != nullptr) XCloseDisplay(m_display);
        m_waylandEnv.reset();
        m_displayEnv.reset();
        m_server.reset();
    }
    DesktopDisplay(const DesktopDisplay&) = delete;
    DesktopDisplay& operator=(const DesktopDisplay&) = delete;

    // Why the desktop cannot be had on this machine (a program missing); empty when it can.
    const std::string& Missing() const { return m_missing; }
    bool Ready() const { return m_display != nullptr && (!m_manager || m_managerUp); }
    Display* Connection() const { return m_display; }
    Window Root() const { return DefaultRootWindow(m_display); }
    // The windows the window manager put in its client list, read straight from the root.
    std::vector<Window> ManagedWindows() const { return WindowList(m_display, Root(), "_NET_CLIENT_LIST"); }

private:
    std::string m_missing;
    std::optional<VirtualDisplay> m_server;
    std::optional<Child> m_manager;
    bool m_managerUp = false;
    std::optional<ScopedEnv> m_displayEnv;
    std::optional<ScopedEnv> m_waylandEnv;
    Display* m_display = nullptr;
};

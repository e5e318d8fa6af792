#include "platform/desktop/DesktopWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace platform {
namespace {

// A window can go while it is being looked at: its errors are not the program's.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The display went away (the X server ended, as at a log-out): with it every window looked
// for. Xlib would end the process after its own lines once this returns; the program ends at
// once in one line of its own.
int EndOnLostDisplay(Display* display) {
    std::fprintf(stderr, "%s: the connection to the display %s was lost; ending\n", program_invocation_short_name,
                 display != nullptr ? DisplayString(display) : "");
    _exit(1);
}

class X11DesktopWindows : public DesktopWindows {
public:
    explicit X11DesktopWindows(Display* display)
        : m_display(display),
          m_netWmName(XInternAtom(display, "_NET_WM_NAME", False)),
          m_utf8String(XInternAtom(display, "UTF8_STRING", False)),
          m_wmCheck(XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False)),
          m_clientList(XInternAtom(display, "_NET_CLIENT_LIST", False)),
          m_wmState(XInternAtom(display, "WM_STATE", False)) {}
    ~X11DesktopWindows() override { XCloseDisplay(m_display); }

    bool HasWindowTitled(const std::string& title) override {
        const XErrorHandler previous = XSetErrorHandler(IgnoreError);
        bool found = false;
        for (Window window : TopLevelWindows()) {
            if ((found = IsTitled(window, title))) break;
        }
        XSync(m_display, False);
        XSetErrorHandler(previous);
        return found;
    }

private:
    // The programs' top-level windows as a desktop sees them: the running window manager's
    // client list; without one, the windows a window manager marked with WM_STATE, however
    // deep in its frames it put them; a child of the root with none below it (no window
    // manager) is one itself.
    std::vector<Window> TopLevelWindows() const {
        if (std::optional<std::vector<Window>> clients = ClientList()) return *clients;
        std::vector<Window> out;
        for (Window child : Children(DefaultRootWindow(m_display))) {
            const size_t before = out.size();
            AddMarkedWindows(child, out);
            if (out.size() == before) out.push_back(child);
        }
        return out;
    }

    // The client list of a window manager that is running: its check window, named on the
    // root, names itself (a list left behind by one that has ended is not taken).
    std::optional<std::vector<Window>> ClientList() const {
        const Window root = DefaultRootWindow(m_display);
        const std::optional<std::vector<Window>> check = WindowList(root, m_wmCheck);
        if (!check || check->size() != 1 || WindowList(check->front(), m_wmCheck) != check) return std::nullopt;
        return WindowList(root, m_clientList);
    }

    // The windows with WM_STATE in the tree below top (top included); none is looked for
    // below one that has it.
    void AddMarkedWindows(Window top, std::vector<Window>& out) const {
        std::vector<Window> pending{top};
        while (!pending.empty()) {
            const Window window = pending.back();
            pending.pop_back();
            if (HasProperty(window, m_wmState)) {
                out.push_back(window);
                continue;
            }
            const std::vector<Window> children = Children(window);
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
    }

    // A property of type WINDOW; nothing when the window does not have it.
    std::optional<std::vector<Window>> WindowList(Window window, Atom property) const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::optional<std::vector<Window>> out;
        if (XGetWindowProperty(m_display, window, property, 0, kMaxListItems, False, XA_WINDOW, &type, &format, &count,
                               &after, &data) == Success &&
            type == XA_WINDOW && format == 32) {
            // Xlib hands 32-bit items over as longs, the size of a Window.
            const auto* items = reinterpret_cast<const Window*>(data);
            out.emplace(items, items + count);
        }
        if (data != nullptr) XFree(data);
        return out;
    }

    bool HasProperty(Window window, Atom property) const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool has = XGetWindowProperty(m_display, window, property, 0, 0, False, AnyPropertyType, &type, &format,
                                            &count, &after, &data) == Success &&
                         type != None;
        if (data != nullptr) XFree(data);
        return has;
    }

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

    // Far more windows than a desktop has.
    static constexpr long kMaxListItems = 1 << 16;

    Display* m_display;
    Atom m_netWmName;
    Atom m_utf8String;
    Atom m_wmCheck;
    Atom m_clientList;
    Atom m_wmState;
};

}  // namespace

std::unique_ptr<DesktopWindows> OpenDesktopWindows() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (display == nullptr || *display == '\0' || (wayland != nullptr && *wayland != '\0')) return nullptr;
    Display* opened = XOpenDisplay(display);
    if (opened == nullptr) return nullptr;
    XSetIOErrorHandler(&EndOnLostDisplay);
    return std::make_unique<X11DesktopWindows>(opened);
}

}  // namespace platform

// The launcher looks for the installer's window as a desktop does: on a display without a
// window manager, under reparenting window managers that keep a client list (openbox, and
// IceWM, which puts a program's window below the root's grandchildren), and under IceWM taken
// for one without a client list (its check window's name removed from the root: the windows
// it marked as managed are then found at any depth). Each
// case runs on a virtual display of its own (Xvfb) with its window manager, both stopped at
// its end.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "launcher/Launcher.h"
#include "platform/desktop/DesktopWindows.h"
#include "support/TempFolder.h"
#include "support/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// An environment variable set (or removed, for null) until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Polls until check() holds, up to ten seconds.
template <class Check>
bool Soon(Check check) {
    for (int i = 0; i < 1000; ++i) {
        if (check()) return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return check();
}

std::vector<Window> WindowList(Display* display, Window window, const char* property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Window> out;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1024, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32) {
        out.assign(reinterpret_cast<Window*>(data), reinterpret_cast<Window*>(data) + count);
    }
    if (data != nullptr) XFree(data);
    return out;
}

// How many windows lie between the window and the root, plus one (a child of the root: 1).
int Depth(Display* display, Window window) {
    int depth = 0;
    for (Window root = 0, parent = window; parent != root; ++depth) {
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, parent, &root, &parent, &children, &count) == 0) return -1;
        if (children != nullptr) XFree(children);
    }
    return depth;
}

struct Case {
    const char* name;
    const char* manager;    // the window manager's program; null for none
    bool hideClientList;    // its check window's name removed from the root once it runs
    int depth;              // how deep it puts a program's window (the root's children: 1)
};

class LauncherUnderWindowManager : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        const char* manager = GetParam().manager;
        if (manager != nullptr && !OnPath(manager)) GTEST_SKIP() << manager << " is not installed";
        m_server.emplace(std::vector<std::string>{"-screen", "0", "640x480x24", "-nolisten", "tcp"});
        ASSERT_FALSE(m_server->Name().empty()) << "Xvfb did not start";
        m_displayEnv.emplace("DISPLAY", m_server->Name().c_str());
        m_waylandEnv.emplace("WAYLAND_DISPLAY", nullptr);
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr);
        if (manager != nullptr) StartWindowManager(manager);
        m_windows = platform::OpenDesktopWindows();
        ASSERT_TRUE(m_windows);
    }
    void TearDown() override {
        m_windows.reset();
        m_manager.reset();
        if (m_display != nullptr) XCloseDisplay(m_display);
        m_waylandEnv.reset();
        m_displayEnv.reset();
        m_server.reset();
    }

    // Started once it names its check window on the root.
    void StartWindowManager(const char* program) {
        m_manager.emplace(std::vector<std::string>{program});
        ASSERT_TRUE(m_manager->Started());
        const Window root = DefaultRootWindow(m_display);
        ASSERT_TRUE(Soon([&] { return WindowList(m_display, root, "_NET_SUPPORTING_WM_CHECK").size() == 1; }))
            << program << " did not start";
        if (GetParam().hideClientList) {
            XDeleteProperty(m_display, root, XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False));
            XSync(m_display, False);
        }
    }

    // Shows the installer's window (in the background) until `ready` is removed.
    static void ShowInstallerWindow(const fs::path& ready) {
        const std::string command = std::string("SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 '" TITLED_WINDOW_EXE
                                                "' '") +
                                    launcher::kInstallerWindowTitle + "' '" + ready.string() + "' >/dev/null 2>&1 &";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // The windows the window manager put in its client list, read straight from the root.
    std::vector<Window> ManagedWindows() {
        Window root = DefaultRootWindow(m_display);
        return WindowList(m_display, root, "_NET_CLIENT_LIST");
    }

    Display* m_display = nullptr;
    std::unique_ptr<platform::DesktopWindows> m_windows;

private:
    std::optional<VirtualDisplay> m_server;
    std::optional<Child> m_manager;
    std::optional<ScopedEnv> m_displayEnv;
    std::optional<ScopedEnv> m_waylandEnv;
};

// The installer's window is up (a program that may take a while to start on a loaded machine
// opened it before the launcher looks); the launcher goes on only once it has gone.
TEST_P(LauncherUnderWindowManager, WaitsUntilTheInstallersWindowHasGone) {
    CTempFolder temp;
    const fs::path ready = temp.Path() / "ready";
    ShowInstallerWindow(ready);
    ASSERT_TRUE(Soon([&] { return fs::exists(ready); })) << "the installer's window did not open";
    if (GetParam().manager != nullptr) {
        ASSERT_TRUE(Soon([&] { return ManagedWindows().size() == 1; })) << "the window manager did not take it in";
        EXPECT_EQ(Depth(m_display, ManagedWindows().front()), GetParam().depth);
    }
    EXPECT_TRUE(Soon([&] { return m_windows->HasWindowTitled(launcher::kInstallerWindowTitle); }));
    EXPECT_FALSE(m_windows->HasWindowTitled("GLENMARROW6"));

    const fs::path installer = temp.Write("gm6setup2", "#!/bin/sh\nexit 0\n");
    fs::permissions(installer, fs::perms::owner_all);
    const launcher::Paths paths{installer.string(), (temp.Path() / "no-key").string(), "/bin/true"};
    // The launcher's own connection: a display is not to be used from two threads.
    const std::unique_ptr<platform::DesktopWindows> launcherWindows = platform::OpenDesktopWindows();
    ASSERT_TRUE(launcherWindows);
    launcher::Watch watch;
    watch.windows = launcherWindows.get();
    watch.grace = milliseconds(300);
    watch.interval = milliseconds(100);
    auto run = std::async(std::launch::async, [&] { return launcher::Run(paths, nullptr, watch); });
    EXPECT_EQ(run.wait_for(milliseconds(1500)), std::future_status::timeout) << "went on while the window was up";
    fs::remove(ready);  // closes the window
    ASSERT_EQ(run.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "still waiting after the window went";
    EXPECT_TRUE(run.get().installerRan);
    EXPECT_FALSE(m_windows->HasWindowTitled(launcher::kInstallerWindowTitle));
}

INSTANTIATE_TEST_SUITE_P(Desktops, LauncherUnderWindowManager,
                         ::testing::Values(Case{"NoWindowManager", nullptr, false, 1}, Case{"Openbox", "openbox", false, 2},
                                           Case{"IceWM", "icewm", false, 3}, Case{"IceWMWithoutClientList", "icewm", true, 3}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace

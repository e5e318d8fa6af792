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
#include "support/DesktopDisplay.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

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
        m_desktop.emplace(GetParam().manager);
        if (!m_desktop->Missing().empty()) GTEST_SKIP() << m_desktop->Missing();
        ASSERT_TRUE(m_desktop->Ready()) << "the desktop did not start";
        m_display = m_desktop->Connection();
        if (GetParam().hideClientList) {
            XDeleteProperty(m_display, m_desktop->Root(), XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False));
            XSync(m_display, False);
        }
        m_windows = platform::OpenDesktopWindows();
        ASSERT_TRUE(m_windows);
    }
    void TearDown() override {
        m_windows.reset();
        m_desktop.reset();
    }

    // Shows the installer's window (in the background) until `ready` is removed.
    static void ShowInstallerWindow(const fs::path& ready) {
        const std::string command = std::string("SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 '" TITLED_WINDOW_EXE
                                                "' '") +
                                    launcher::kInstallerWindowTitle + "' '" + ready.string() + "' >/dev/null 2>&1 &";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    std::vector<Window> ManagedWindows() { return m_desktop->ManagedWindows(); }

    Display* m_display = nullptr;
    std::unique_ptr<platform::DesktopWindows> m_windows;

private:
    std::optional<DesktopDisplay> m_desktop;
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

// The launcher waits for the installer as it really ends: every process it started (it may
// hand its work over to a child and end at once), or, on an X11 desktop, its window. Stand-in
// installers write the installed folder, its readme.txt and the key file some time after they
// start; a stand-in opener records what it was given.
#include "launcher/Launcher.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/DesktopWindows.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A temporary desktop: the installer's place, the key file, the game folder and an opener.
class StandIns {
public:
    StandIns() {
        paths.installer = (temp.Path() / "bin/gm6setup2").string();
        paths.keyFile = (temp.Path() / "config/AppPath").string();
        paths.opener = Script("bin/opener", "printf '%s\\n' \"$@\" > " + Quoted(openerLog) + "\n").string();
    }

    // A shell script at relative, executable.
    fs::path Script(const fs::path& relative, const std::string& body) const {
        const fs::path path = temp.Write(relative, "#!/bin/sh\nPATH=/usr/bin:/bin\n" + body);
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    // Shell lines that install the game: the folder with its read-me, then the key file.
    std::string Install() const {
        return "mkdir -p " + Quoted(game) + " && echo 'read me' > " + Quoted(game / "readme.txt") + " && mkdir -p " +
               Quoted(fs::path(paths.keyFile).parent_path()) + " && printf '%s' " + Quoted(game) + " > " +
               Quoted(paths.keyFile);
    }
    void Installer(const std::string& body) const { Script("bin/gm6setup2", body); }

    // What the opener was given (after waiting for it), or "" when nothing was opened.
    std::string Opened(const launcher::Outcome& outcome) const {
        if (outcome.opener <= 0) return {};
        int status = 0;
        waitpid(outcome.opener, &status, 0);
        return CTempFolder::Read(openerLog);
    }
    std::string Readme() const { return (game / "readme.txt").string() + "\n"; }

    CTempFolder temp;
    fs::path game = temp.Path() / "Game";
    fs::path openerLog = temp.Path() / "opener.log";
    launcher::Paths paths;
};

// Installers that end at once and leave the installing to a process of their own, which
// installs two seconds later.
TEST(LauncherProcesses, WaitsForEveryProcessTheInstallerStarted) {
    const struct {
        const char* name;
        const char* start;  // how the installing child is started; INSTALL names its script
    } cases[] = {
        {"a child left behind", "( sleep 2; INSTALL ) &"},
        {"a grandchild in a session of its own", "setsid sh -c \"sh -c 'sleep 2; INSTALL' &\" &"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandIns desk;
        const fs::path install = desk.Script("bin/install", desk.Install() + "\n");
        std::string start = c.start;
        start.replace(start.find("INSTALL"), 7, install.string());
        desk.Installer(start + "\nexit 0\n");
        const launcher::Outcome outcome = launcher::Run(desk.paths, nullptr);
        EXPECT_TRUE(outcome.installerRan);
        EXPECT_EQ(desk.Opened(outcome), desk.Readme());
    }
}

// A desktop whose one window, titled as the installer's, is there while a marker file is;
// it keeps every title it is asked for and when.
class MarkerDesktop : public platform::DesktopWindows {
public:
    explicit MarkerDesktop(fs::path marker) : m_marker(std::move(marker)) {}
    bool HasWindowTitled(const std::string& title) override {
        asked.push_back({title, Clock::now()});
        return title == launcher::kInstallerWindowTitle && fs::exists(m_marker);
    }
    struct Ask {
        std::string title;
        Clock::time_point at;
    };
    std::vector<Ask> asked;

private:
    fs::path m_marker;
};

TEST(LauncherWindow, WatchesTheInstallersWindowAfterTheGracePeriod) {
    StandIns desk;
    const fs::path window = desk.temp.Path() / "window";
    // The installer opens its window, ends at once and leaves a child that installs and then
    // closes the window a second later.
    desk.Installer(": > " + Quoted(window) + "\n( sleep 1; " + desk.Install() + "; rm " + Quoted(window) +
                   " ) &\nexit 0\n");
    MarkerDesktop desktop(window);
    launcher::Watch watch;
    watch.windows = &desktop;
    watch.grace = milliseconds(300);
    watch.interval = milliseconds(100);
    const Clock::time_point start = Clock::now();
    const launcher::Outcome outcome = launcher::Run(desk.paths, nullptr, watch);
    const Clock::time_point end = Clock::now();
    EXPECT_TRUE(outcome.installerRan);
    EXPECT_EQ(desk.Opened(outcome), desk.Readme());
    ASSERT_GE(desktop.asked.size(), 2u) << "watched while the window was there";
    EXPECT_GE(desktop.asked.front().at - start, watch.grace + watch.interval) << "first look after one interval more";
    for (size_t i = 1; i < desktop.asked.size(); ++i)
        EXPECT_GE(desktop.asked[i].at - desktop.asked[i - 1].at, watch.interval);
    for (const auto& ask : desktop.asked) EXPECT_EQ(ask.title, "GLENMARROW6体験版");
    EXPECT_GE(end - start, milliseconds(1000)) << "until the window went";
}

// An installer that never starts: the launcher still opens the read-me of a game installed
// before; without a display at once, on a desktop after its first look for the window.
TEST(LauncherMissingInstaller, OpensAnInstalledReadmeAfterAsLongAsTheWatchSays) {
    for (const bool onDesktop : {false, true}) {
        SCOPED_TRACE(onDesktop ? "on a desktop" : "without a display");
        StandIns desk;
        desk.Script("install", desk.Install());
        ASSERT_EQ(std::system(Quoted(desk.temp.Path() / "install").c_str()), 0);
        MarkerDesktop desktop(desk.temp.Path() / "no-window");
        launcher::Watch watch;
        watch.windows = onDesktop ? &desktop : nullptr;
        watch.grace = milliseconds(200);
        watch.interval = milliseconds(100);
        const Clock::time_point start = Clock::now();
        const launcher::Outcome outcome = launcher::Run(desk.paths, nullptr, watch);
        EXPECT_FALSE(outcome.installerRan);
        EXPECT_EQ(desk.Opened(outcome), desk.Readme());
        EXPECT_EQ(desktop.asked.size(), onDesktop ? 1u : 0u);
        if (onDesktop) { EXPECT_GE(Clock::now() - start, watch.grace + watch.interval); }
    }
}

// The real desktop (an X11 display: the test runs under xvfb-run in CI), with the windows of
// a program that shows a titled window until it is told to close it.
class X11Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        windows = platform::OpenDesktopWindows();
        if (!windows) GTEST_SKIP() << "no X11 display";
    }
    // The command line of a window titled `title`, up while `ready` exists.
    static std::string Window(const std::string& title, const fs::path& ready) {
        return "SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 '" TITLED_WINDOW_EXE "' '" + title + "' " +
               Quoted(ready) + " >/dev/null 2>&1";
    }
    // Waits up to ten seconds for the file.
    static bool AppearsSoon(const fs::path& file) {
        for (int i = 0; i < 1000 && !fs::exists(file); ++i) std::this_thread::sleep_for(milliseconds(10));
        return fs::exists(file);
    }

    std::unique_ptr<platform::DesktopWindows> windows;
};

TEST_F(X11Desktop, FindsAWindowByItsWholeTitleOnly) {
    CTempFolder temp;
    const fs::path ready = temp.Path() / "ready";
    const std::string longer = std::string(launcher::kInstallerWindowTitle) + " (2)";
    ASSERT_EQ(std::system((Window(longer, ready) + " &").c_str()), 0);
    ASSERT_TRUE(AppearsSoon(ready));
    bool seen = false;
    for (int i = 0; i < 200 && !(seen = windows->HasWindowTitled(longer)); ++i)
        std::this_thread::sleep_for(milliseconds(10));
    EXPECT_TRUE(seen);
    EXPECT_FALSE(windows->HasWindowTitled(launcher::kInstallerWindowTitle));
    EXPECT_FALSE(windows->HasWindowTitled("GLENMARROW6"));
}

// The installer's window is up before the launcher looks (the window's program may take a
// while to start on a loaded machine); the launcher keeps watching until it has gone.
TEST_F(X11Desktop, TheLauncherWaitsUntilTheInstallersWindowHasGone) {
    StandIns desk;
    const fs::path ready = desk.temp.Path() / "ready";
    ASSERT_EQ(std::system((Window(launcher::kInstallerWindowTitle, ready) + " &").c_str()), 0);
    ASSERT_TRUE(AppearsSoon(ready));
    // The installer installs a second later in a child and ends at once.
    desk.Installer("( sleep 1; " + desk.Install() + " ) &\nexit 0\n");
    launcher::Watch watch;
    watch.windows = windows.get();
    watch.grace = milliseconds(300);
    watch.interval = milliseconds(100);
    const Clock::time_point start = Clock::now();
    auto run = std::async(std::launch::async, [&] { return launcher::Run(desk.paths, nullptr, watch); });
    std::this_thread::sleep_until(start + milliseconds(2000));
    EXPECT_EQ(run.wait_for(milliseconds(0)), std::future_status::timeout) << "gone on while the window was up";
    // On a loaded machine the child may install later than a second in; the window stays up
    // until it has, as a real installer's would.
    ASSERT_TRUE(AppearsSoon(fs::path(desk.paths.keyFile)));
    fs::remove(ready);  // closes the window
    const launcher::Outcome outcome = run.get();
    EXPECT_TRUE(outcome.installerRan);
    EXPECT_EQ(desk.Opened(outcome), desk.Readme());
}

}  // namespace

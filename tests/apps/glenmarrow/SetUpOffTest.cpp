// The game started as a newcomer may start it with the set-up a little off: with no display
// it says so in one line and ends with a failure status instead of playing unseen; at a
// display where its window cannot draw with OpenGL it says why in one line and fails; with the
// data lists missing from its Data folder every message box's text reaches standard error
// readable, and SIGTERM ends the game while a box stands.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/apps/glenmarrow/GameCopyTest.h"
#include "tests/support/VirtualDisplay.h"

namespace fs = std::filesystem;

namespace {

class SetUpOffTest : public GameCopyTest {
protected:
    std::string Said() const { return ReadText(logs_.Path() / "game.txt"); }
    // Waits until standard error holds `what` or the game ended (bounded: a broken start
    // must not hang the test).
    bool WaitFor(pid_t game, const std::string& what) const {
        for (int i = 0; i < 1200; ++i) {
            if (Said().find(what) != std::string::npos) return true;
            if (waitpid(game, nullptr, WNOHANG) == game) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    static bool HasDisplay() {
        const char* display = std::getenv("DISPLAY");
        return display != nullptr && display[0] != '\0';
    }

    CTempFolder logs_;
};

TEST_F(SetUpOffTest, WithoutADisplayTheGameSaysSoInOneLineAndFails) {
    std::ofstream(logs_.Path() / "quit.txt") << "quit\n";
    for (const char* display : {"", ":97"}) {
        SCOPED_TRACE(display);
        // An empty SDL_VIDEODRIVER leaves SDL to choose, as for a player.
        const pid_t game = Start({"--script", (logs_.Path() / "quit.txt").string()}, logs_.Path() / "game.txt",
                                 {std::string("DISPLAY=") + display, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=",
                                  "ALSOFT_DRIVERS=null"});
        ASSERT_GT(game, 0);
        const int status = ExitCode(game);
        if (status == 0) GTEST_SKIP() << "a screen without X or Wayland (the console's) took the window";
        EXPECT_EQ(status, 1);
        const std::string said = Said();
        EXPECT_EQ(said.rfind("glenmarrow: no screen to show the window on (", 0), 0u) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "more than one line:\n" << said;
        EXPECT_NE(said.find(*display ? "DISPLAY=:97 does not answer" : "DISPLAY is not set"), std::string::npos) << said;
    }
}

TEST_F(SetUpOffTest, WhereTheWindowCannotDrawTheGameSaysWhyInOneLineAndFails) {
    // Plain windows open on it, OpenGL windows do not.
    const VirtualDisplay noGlx({"-extension", "GLX", "-nolisten", "tcp"});
    struct Case {
        const char* name;
        std::vector<std::string> env;
        const char* reason;  // a word of SDL's reason that must reach the line
    };
    const Case cases[] = {
        {"the offscreen driver without its EGL library",
         {"SDL_VIDEODRIVER=offscreen", "SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so.1"},
         "EGL"},
        // An empty SDL_VIDEODRIVER leaves SDL to choose, as for a player.
        {"an X display without GLX", {"DISPLAY=" + noGlx.Name(), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, "GLX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.env.front() == "DISPLAY=") GTEST_SKIP() << "Xvfb did not start: " << c.name << " not tried";
        std::vector<std::string> env = c.env;
        env.push_back("ALSOFT_DRIVERS=null");
        // No script: a game that did start would play on until killed.
        const pid_t game = Start({}, logs_.Path() / "game.txt", env);
        ASSERT_GT(game, 0);
        EXPECT_EQ(ExitCodeWithin(game), 1);
        const std::string said = Said();
        EXPECT_EQ(said.rfind("glenmarrow: the game window could not be opened for drawing (", 0), 0u) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "not one line:\n" << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }
}

TEST_F(SetUpOffTest, WithoutTheDataListsEveryBoxIsReadOnStandardErrorAndSigtermEndsTheGame) {
    std::vector<fs::path> lists;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(game_.Path() / "Data"))
        if (entry.path().filename().string().find("リスト") != std::string::npos) lists.push_back(entry.path());
    ASSERT_FALSE(lists.empty());
    for (const fs::path& list : lists) fs::remove(list);
    // At a display the boxes are drawn in a window (and stand until answered); without one
    // they go to standard error alone.
    const std::string driver = HasDisplay() ? "SDL_VIDEODRIVER=x11" : "SDL_VIDEODRIVER=offscreen";
    const pid_t game = Start({}, logs_.Path() / "game.txt", {driver, "ALSOFT_DRIVERS=null"});
    ASSERT_GT(game, 0);
    ASSERT_TRUE(WaitFor(game, "エラー: ミッションリスト.dat オープン エラー\n")) << Said();
    kill(game, SIGTERM);
    EXPECT_EQ(ExitCode(game), 0);
    const std::string said = Said();
    for (const char* list : {"ミッションリスト", "ユニットリスト", "武器リスト", "ＡＩリスト", "ＢＧＭリスト", "効果音リスト"}) {
        EXPECT_NE(said.find(std::string("エラー: ") + list + ".dat オープン エラー\n"), std::string::npos)
            << list << "\n" << said;
    }
}

}  // namespace

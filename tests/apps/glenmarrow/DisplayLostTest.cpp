// The game's display goes away under it (its X server ends, as at a log-out): the game ends
// in one line with status 1, not by an abort, and what it had written stays as it was.
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "tests/apps/glenmarrow/GameCopyTest.h"
#include "tests/support/DesktopDisplay.h"

namespace fs = std::filesystem;

namespace {

std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class DisplayLostTest : public GameCopyTest {
protected:
    // The files the game keeps beside its program (settings, saves), with their contents.
    std::map<std::string, std::string> Written() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(game_.Path())) {
            if (entry.is_regular_file() && entry.path() != Program()) files[entry.path().filename()] = Contents(entry.path());
        }
        return files;
    }
    // The exit status, or -1 for a signal, or -3 when it still ran after a minute (killed then).
    static int ExitCodeWithin(pid_t game, int& signal) {
        for (int i = 0; i < 1200; ++i) {
            int status = 0;
            if (waitpid(game, &status, WNOHANG) == game) {
                signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(game, SIGKILL);
        ExitCode(game);
        return -3;
    }

    CTempFolder logs_;
};

TEST_F(DisplayLostTest, TheGameEndsInOneLineWithoutAnAbortAndKeepsWhatItWrote) {
    std::optional<VirtualDisplay> server(std::in_place, std::vector<std::string>{"-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (server->Name().empty()) GTEST_SKIP() << "Xvfb did not start";
    const std::string display = server->Name();
    // Settings (shadows and music off, the default keys) and a saved game, as a player's
    // earlier runs left them.
    std::string settings{'\0', '\1', '\0', '\0', '\1', '\0', '\0', '\0'};
    for (const int key : {17, 31, 30, 32, 0x20000, 0x10000, 0x30000, 57, 19, 18, 46, 29})
        for (int i = 0; i < 4; ++i) settings += static_cast<char>(key >> (8 * i));
    std::ofstream(game_.Path() / "Config.dat", std::ios::binary) << settings;
    std::ofstream(game_.Path() / "SaveData_A.dat", std::ios::binary) << std::string(512, '\x5a');
    const std::map<std::string, std::string> before = Written();
    const std::vector<std::string> env{"DISPLAY=" + display, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11",
                                       "ALSOFT_DRIVERS=null"};

    // No script: the game plays on at its title until something ends it.
    const pid_t game = Start({}, logs_.Path() / "game.txt", env);
    ASSERT_GT(game, 0);
    bool shown = false;
    for (int i = 0; i < 600 && !shown; ++i) {
        shown = WindowShownOn(display, "GlenMarrow");
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!shown) kill(game, SIGKILL);
    ASSERT_TRUE(shown) << "the game's window did not come up\n" << Contents(logs_.Path() / "game.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // at its title, drawing

    server.reset();  // the X server ends
    int signal = 0;
    EXPECT_EQ(ExitCodeWithin(game, signal), 1) << "signal " << signal;
    const std::string said = Contents(logs_.Path() / "game.txt");
    EXPECT_EQ(said.find("terminate called"), std::string::npos) << said;
    EXPECT_EQ(said, "glenmarrow: the connection to the display " + display + " was lost; ending\n");
    EXPECT_EQ(Written(), before);
}

}  // namespace

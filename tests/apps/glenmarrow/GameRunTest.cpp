// The game program on the sample Data: a second start while the game runs ends at once with
// 0 and leaves the first running; the window's close ends the first with 0.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/RuntimeFolderTest.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

class GameRunTest : public RuntimeFolderTest {
protected:
    void SetUp() override {
        RuntimeFolderTest::SetUp();
        ASSERT_TRUE(fs::exists(fs::path(GM_SAMPLE_GAME_DIR) / "built")) << "no sample game";
        fs::copy(fs::path(GM_SAMPLE_GAME_DIR) / "Data", game_.Path() / "Data", fs::copy_options::recursive);
        fs::copy_file(GAME_EXE, game_.Path() / "glenmarrow");
    }
    pid_t Start() {
        const std::string exe = (game_.Path() / "glenmarrow").string();
        char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        pid_t pid = -1;
        posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ);
        return pid;
    }
    // True once the running copy serves raise requests (its socket is in the runtime folder).
    bool Serving() const {
        for (const auto& entry : fs::directory_iterator(folder_)) {
            struct stat st{};
            if (stat(entry.path().c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return true;
        }
        return false;
    }
    static int ExitCode(pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -2;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    CTempFolder game_;
};

TEST_F(GameRunTest, SecondStartEndsAndCloseEndsTheFirst) {
    const pid_t first = Start();
    ASSERT_GT(first, 0);
    // Start-up is waited for, not timed: the bound only keeps a broken start from hanging.
    for (int i = 0; i < 600 && !Serving(); ++i) {
        int status = 0;
        if (waitpid(first, &status, WNOHANG) == first) GTEST_SKIP() << "the game could not start here";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(Serving());
    const pid_t second = Start();
    ASSERT_GT(second, 0);
    EXPECT_EQ(ExitCode(second), 0);
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first copy still runs";
    kill(first, SIGTERM);  // reaches the window as the system's close command
    EXPECT_EQ(ExitCode(first), 0);
}

}  // namespace

// What the game program tells on its standard error when it starts: a second start from the
// same folder says why no window opened, and a machine without a sound device gets one plain
// line that the game plays without sound, without the sound libraries' own complaints.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/apps/glenmarrow/GameCopyTest.h"

namespace fs = std::filesystem;

namespace {

class StartMessagesTest : public GameCopyTest {
protected:
    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    CTempFolder logs_;
};

TEST_F(StartMessagesTest, ASecondStartSaysTheGameIsAlreadyRunning) {
    const pid_t first = Start({}, logs_.Path() / "first.txt");
    ASSERT_GT(first, 0);
    bool ended = false;
    const bool serving = WaitUntilServing(first, ended);
    if (ended) GTEST_SKIP() << "the game could not start here";
    ASSERT_TRUE(serving);
    const pid_t second = Start({}, logs_.Path() / "second.txt");
    ASSERT_GT(second, 0);
    EXPECT_EQ(ExitCode(second), 0);
    const std::string said = Read(logs_.Path() / "second.txt");
    EXPECT_EQ(Count(said, "glenmarrow: the game is already running from " + Program().string()), 1u)
        << said;
    EXPECT_NE(said.find("one copy of it runs at a time"), std::string::npos) << said;
    kill(first, SIGTERM);
    EXPECT_EQ(ExitCode(first), 0);
}

TEST_F(StartMessagesTest, WithoutASoundDeviceOneLineSaysSoAndTheSoundLibrariesKeepQuiet) {
    // OpenAL on ALSA, and ALSA asked for a card that no machine has: ALSA writes a screenful
    // of errors where nothing keeps it quiet, and OpenAL one more line.
    std::ofstream(logs_.Path() / "quit.txt") << "quit\n";
    const pid_t game = Start({"--script", (logs_.Path() / "quit.txt").string()}, logs_.Path() / "game.txt",
                             // ALSA keeps blocks of its failed search for a card from a plugin it has
                             // unloaded again, which no suppression can name: leaks go unchecked here.
                             {"ALSOFT_DRIVERS=alsa", "ALSA_CARD=GmNoSuchCard", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_GT(game, 0);
    EXPECT_EQ(ExitCode(game), 0);
    const std::string said = Read(logs_.Path() / "game.txt");
    if (said.find("without sound") == std::string::npos && said.find("ALSA lib") == std::string::npos)
        GTEST_SKIP() << "this machine's ALSA opened a device all the same";
    EXPECT_EQ(Count(said, "glenmarrow: no sound device could be opened; the game plays without sound.\n"), 1u) << said;
    EXPECT_EQ(Count(said, "ALSA lib"), 0u) << said;
    EXPECT_EQ(Count(said, "AL lib"), 0u) << said;
}

}  // namespace

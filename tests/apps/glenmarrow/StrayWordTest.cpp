// The game starts whatever its command line holds: a word it does not take is named in one line
// on standard error and the game reaches its title screen all the same; "-D" alone is its debug
// switch and says nothing. The values of its own options are still checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/apps/glenmarrow/GameCopyTest.h"

namespace {

namespace fs = std::filesystem;

class StrayWordTest : public GameCopyTest {
protected:
    CTempFolder logs_;
};

TEST_F(StrayWordTest, TheGameStartsWithAnyWordsAndNamesThoseItIgnores) {
    // Passes only once the title screen is up.
    const fs::path script = logs_.Path() / "title.txt";
    std::ofstream(script) << "wait screen = 1\nquit\n";
    const struct {
        std::vector<std::string> words;
        const char* said;  // standard error
    } cases[] = {
        {{"foo"}, "glenmarrow: ignoring the argument foo\n"},
        {{"--frob"}, "glenmarrow: ignoring the argument --frob\n"},
        {{"-D", "foo"}, "glenmarrow: ignoring the arguments -D foo\n"},
        {{"-d"}, "glenmarrow: ignoring the argument -d\n"},
        {{"-D"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const std::string& word : c.words) trace += word + " ";
        SCOPED_TRACE(trace);
        std::vector<std::string> args = c.words;
        args.insert(args.end(), {"--script", script.string()});
        const fs::path errors = logs_.Path() / "errors.txt";
        const pid_t game = Start(args, errors);
        ASSERT_GT(game, 0);
        EXPECT_EQ(ExitCodeWithin(game), 0) << ReadText(errors);
        EXPECT_EQ(ReadText(errors), c.said);
    }
}

// The game's own options still refuse a missing or wrong value, before any window.
TEST_F(StrayWordTest, ItsOwnOptionsStillRefuseBadValues) {
    const struct {
        std::vector<std::string> words;
        std::string said;  // the first line on standard error
    } cases[] = {
        {{"foo", "--port", "0"}, "glenmarrow: not a port: 0\n"},
        {{"--port", "65536"}, "glenmarrow: not a port: 65536\n"},
        {{"--script"}, "glenmarrow: --script needs a value\n"},
        {{"--script", logs_.Path().string()}, "glenmarrow: " + logs_.Path().string() + " is a folder, not a script\n"},
        {{"--script", (logs_.Path() / "none.txt").string()},
         "glenmarrow: cannot read " + (logs_.Path() / "none.txt").string() + ": there is no such file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[0] + " " + (c.words.size() > 1 ? c.words[1] : ""));
        const fs::path errors = logs_.Path() / "errors.txt";
        const pid_t game = Start(c.words, errors);
        ASSERT_GT(game, 0);
        EXPECT_EQ(ExitCodeWithin(game), 2);
        const std::string said = ReadText(errors);
        EXPECT_EQ(said.substr(0, said.find('\n') + 1), c.said) << said;
    }
}

}  // namespace

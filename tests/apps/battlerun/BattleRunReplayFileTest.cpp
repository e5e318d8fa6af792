// battlerun --replay plays only a whole replay, as the menus do: a recording cut short or a
// file of random bytes is refused with a line that says so and a non-zero status; a whole
// recording, with or without bytes after its frames, reaches the recording's checksum.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/apps/battlerun/BattleRunFixture.h"
#include "tests/support/JunkBytes.h"

namespace {

using BattleRunReplayFileTest = BattleRunFixture;

TEST_F(BattleRunReplayFileTest, OnlyAWholeReplayIsPlayed) {
    temp_.Write("input.txt", "0-99 forward\n100-199 forward fire turn=3\n200 tab\n");
    const std::filesystem::path recording = temp_.Path() / "run.replay";
    const ToolRun recorded = Run("--steps 300 --input " + Quoted(temp_.Path() / "input.txt") + " --record " + Quoted(recording));
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    const std::string whole = CTempFolder::Read(recording);
    ASSERT_GT(whole.size(), 4u + 3u * 372u);
    const std::string junk = JunkBytes(4096, 2026);

    const struct {
        const char* name;
        std::string bytes;
        bool played;
    } cases[] = {
        {"whole", whole, true},
        {"a byte after the frames", whole + "x", true},
        {"its last byte missing", whole.substr(0, whole.size() - 1), false},
        {"cut in half", whole.substr(0, whole.size() / 2), false},
        {"4 KiB of random bytes", junk, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_.Write("play.replay", c.bytes);
        const ToolRun played = Run("--steps 300 --replay " + Quoted(temp_.Path() / "play.replay"), true);
        if (c.played) {
            EXPECT_EQ(played.status, 0) << played.output;
            EXPECT_EQ(Line(played.output, "checksum"), Line(recorded.output, "checksum"));
            EXPECT_FALSE(Line(played.output, "checksum").empty());
        } else {
            EXPECT_NE(played.status, 0) << played.output;
            EXPECT_NE(played.output.find("battlerun: the replay " + (temp_.Path() / "play.replay").string() +
                                         " is missing, damaged or cut short; nothing is played\n"),
                      std::string::npos)
                << played.output;
            EXPECT_EQ(played.output.find("checksum"), std::string::npos) << played.output;
        }
    }
}

}  // namespace

// battlerun on the sample game: a campaign mission runs 3,600 steps to the same checksum every
// time, a replay of a recorded run reaches the recording's checksum, scripted input is read,
// and a mission that cannot be built or a bad script is told by the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace {

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// A copy of the sample game, so that runs write their replay files apart.
class BattleRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(GM_SAMPLE_GAME_DIR) / "Data")) << "no sample game";
        std::filesystem::create_directories(temp_.Path() / "game");
        std::filesystem::copy(std::filesystem::path(GM_SAMPLE_GAME_DIR) / "Data", temp_.Path() / "game" / "Data",
                              std::filesystem::copy_options::recursive);
    }

    ToolRun Run(const std::string& arguments) {
        return RunToolCommand(std::string("'" BATTLERUN_EXE "' --data ") + Quoted(temp_.Path() / "game") + " " + arguments);
    }

    static std::string Line(const std::string& output, const std::string& key) {
        const size_t at = output.find("\n" + key + " ");
        const size_t start = at == std::string::npos ? (output.rfind(key + " ", 0) == 0 ? 0 : std::string::npos) : at + 1;
        if (start == std::string::npos) return {};
        return output.substr(start + key.size() + 1, output.find('\n', start) - start - key.size() - 1);
    }

    CTempFolder temp_;
};

TEST_F(BattleRunTest, TwoRunsOfACampaignMissionGiveTheSameChecksum) {
    const ToolRun first = Run("--steps 3600");
    const ToolRun second = Run("--steps 3600");
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(Line(first.output, "steps"), "3600");
    EXPECT_EQ(Line(first.output, "frame"), Line(second.output, "frame"));
    EXPECT_EQ(Line(first.output, "checksum").size(), 16u);
    EXPECT_EQ(Line(first.output, "checksum"), Line(second.output, "checksum"));
}

TEST_F(BattleRunTest, AReplayOfARecordedRunReachesTheRecordingsChecksum) {
    temp_.Write("input.txt", "0-599 forward\n600-899 forward fire turn=3\n900-1199 right\n1200 tab\n1300 tab\n");
    const std::string replay = (temp_.Path() / "run.replay").string();
    const ToolRun recorded = Run("--steps 1800 --input " + Quoted(temp_.Path() / "input.txt") + " --record '" + replay + "'");
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    ASSERT_TRUE(std::filesystem::exists(replay));
    const ToolRun played = Run("--steps 1800 --replay '" + replay + "'");
    ASSERT_EQ(played.status, 0) << played.output;
    EXPECT_EQ(Line(played.output, "checksum"), Line(recorded.output, "checksum"));
    EXPECT_EQ(Line(played.output, "frame"), Line(recorded.output, "frame"));
}

TEST_F(BattleRunTest, BadInputAndMissingMissionsAreToldByTheExitStatus) {
    temp_.Write("bad.txt", "0-10 jump\n");
    EXPECT_EQ(Run("--steps 10 --input " + Quoted(temp_.Path() / "bad.txt")).status, 1);
    EXPECT_EQ(Run("--steps 10 --mission 0:99").status, 2);
    EXPECT_EQ(RunToolCommand(std::string("'" BATTLERUN_EXE "' --data ") + Quoted(temp_.Path() / "nothing")).status, 2);
    EXPECT_EQ(Run("--steps").status, 1);
}

}  // namespace

// battlerun on the sample game: a campaign mission runs 3,600 steps to the same checksum every
// time, a replay of a recorded run reaches the recording's checksum, scripted input is read,
// the autopilot's script replays its run, and a mission that cannot be built or a bad script
// is told by the exit status.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/apps/battlerun/BattleRunFixture.h"

namespace {

using BattleRunTest = BattleRunFixture;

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

// A script with a line for every step (a mouse that moves every step) is read whole past
// 1 MiB: its first 600 steps play as the same 600 lines alone do.
TEST_F(BattleRunTest, AnInputScriptOfALineAStepIsReadPastOneMebibyte) {
    std::string script, first;
    for (int step = 0; script.size() <= (size_t(1) << 20); ++step) {
        script += std::to_string(step) + (step % 2 ? " turn=1" : " turn=-1") + " forward\n";
        if (step == 599) first = script;
    }
    temp_.Write("long.txt", script);
    temp_.Write("first.txt", first);
    const ToolRun whole = Run("--steps 600 --input " + Quoted(temp_.Path() / "long.txt"));
    const ToolRun part = Run("--steps 600 --input " + Quoted(temp_.Path() / "first.txt"));
    ASSERT_EQ(whole.status, 0) << whole.output;
    ASSERT_EQ(part.status, 0) << part.output;
    EXPECT_EQ(Line(whole.output, "checksum"), Line(part.output, "checksum"));
    EXPECT_EQ(Line(whole.output, "player position"), Line(part.output, "player position"));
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

// Holding forward moves the player's loader its walk speed every step over the training
// ground's hills: a short walk straight ahead, and a long one after turning left of the grove
// that stands across the start's heading (the trees there rightly stop a loader).
TEST_F(BattleRunTest, HoldingForwardMovesTheLoaderItsWalkSpeedEveryStep) {
    const struct Case {
        const char* name;
        std::string turn;  // the input before the walk
        int turnSteps, walkSteps;
    } cases[] = {
        {"straight ahead", "", 0, 120},
        {"left of the grove", "0-64 turn=-2\n", 65, 1800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int steps = c.turnSteps + c.walkSteps;
        temp_.Write("turn.txt", c.turn);
        temp_.Write("walk.txt", c.turn + std::to_string(c.turnSteps) + "-" + std::to_string(steps - 1) + " forward\n");
        const ToolRun still = Run("--steps " + std::to_string(steps) + " --input " + Quoted(temp_.Path() / "turn.txt"));
        const ToolRun walked = Run("--steps " + std::to_string(steps) + " --input " + Quoted(temp_.Path() / "walk.txt"));
        ASSERT_EQ(still.status, 0) << still.output;
        ASSERT_EQ(walked.status, 0) << walked.output;
        float x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0, speed = 0;
        std::istringstream(Line(still.output, "player position")) >> x0 >> y0 >> z0;
        std::istringstream(Line(walked.output, "player position")) >> x1 >> y1 >> z1;
        std::istringstream(Line(walked.output, "player walk speed")) >> speed;
        ASSERT_GT(speed, 0.0f) << walked.output;
        if (c.turnSteps == 0) { EXPECT_FLOAT_EQ(x1, x0); }
        EXPECT_NEAR(std::hypot(x1 - x0, z1 - z0), float(c.walkSteps) * speed, 0.001f * float(c.walkSteps));
    }
}

TEST_F(BattleRunTest, KillingTheFirstMissionsEnemiesWinsItsScript) {
    // The mission's enemy squads have four, three and two members.
    std::string kills;
    const int members[] = {4, 3, 2};
    for (int squad = 1; squad <= 3; ++squad) {
        for (int member = 0; member < members[squad - 1]; ++member) {
            kills += " --kill " + std::to_string(squad) + ":" + std::to_string(member) + "@5";
        }
    }
    const ToolRun untouched = Run("--mission 0:10 --steps 20");
    ASSERT_EQ(untouched.status, 0) << untouched.output;
    EXPECT_EQ(Line(untouched.output, "end state"), "0 (running)");
    const ToolRun won = Run("--mission 0:10 --steps 20" + kills);
    ASSERT_EQ(won.status, 0) << won.output;
    EXPECT_EQ(Line(won.output, "end state"), "1 (success)");
    EXPECT_EQ(Line(won.output, "script primary").substr(0, 1), "3") << won.output;
    EXPECT_EQ(Run("--steps 10 --kill 1:0").status, 1);
}

// The pilot fights its way towards the first mission's enemy; the script it writes, fed back as
// input, plays the same battle.
TEST_F(BattleRunTest, TheAutopilotsScriptReplaysItsBattle) {
    temp_.Write("plan.txt", "set window 5\ngoto 1000 1400\nhunt 1 2\n");
    const std::string out = Quoted(temp_.Path() / "pilot.txt");
    const std::string steps = "--mission 0:10 --steps 900";
    const ToolRun piloted = Run(steps + " --autopilot " + Quoted(temp_.Path() / "plan.txt") + " --pilot-out " + out);
    ASSERT_EQ(piloted.status, 0) << piloted.output;
    const ToolRun standing = Run(steps);
    EXPECT_NE(Line(piloted.output, "player position"), Line(standing.output, "player position"));
    const ToolRun replayed = Run(steps + " --input " + out);
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_EQ(Line(replayed.output, "checksum"), Line(piloted.output, "checksum"));
    EXPECT_EQ(Line(replayed.output, "player position"), Line(piloted.output, "player position"));
}

TEST_F(BattleRunTest, BadInputAndMissingMissionsAreToldByTheExitStatus) {
    temp_.Write("bad.txt", "0-10 jump\n");
    temp_.Write("plan.txt", "goto 1000\n");
    EXPECT_EQ(Run("--steps 10 --autopilot " + Quoted(temp_.Path() / "plan.txt")).status, 1);
    EXPECT_EQ(Run("--steps 10 --pilot-out " + Quoted(temp_.Path() / "out.txt")).status, 1);
    EXPECT_EQ(Run("--steps 10 --input " + Quoted(temp_.Path() / "bad.txt")).status, 1);
    EXPECT_EQ(Run("--steps 10 --mission 0:99").status, 2);
    EXPECT_EQ(RunToolCommand(std::string("'" BATTLERUN_EXE "' --data ") + Quoted(temp_.Path() / "nothing")).status, 1);
    EXPECT_EQ(Run("--steps").status, 1);
}

}  // namespace

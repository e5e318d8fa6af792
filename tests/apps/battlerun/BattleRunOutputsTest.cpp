// battlerun: every output asked for is written or the run fails, and the input script's mouse
// motion of overlapping spans adds up without overflowing.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <sstream>
#include <string>

#include "apps/battlerun/InputScript.h"
#include "tests/apps/battlerun/BattleRunCopy.h"

namespace {

namespace fs = std::filesystem;

// Overlapping spans sum their motion wide and keep it in the block's range.
TEST(InputScriptMotion, OverlappingMotionIsClampedNotWrapped) {
    const struct Case {
        const char* name;
        const char* script;
        int32_t dx, dy, dz;
    } cases[] = {
        {"past the top", "0-3 turn=2147483647\n1-3 turn=2147483647\n", INT32_MAX, 0, 0},
        {"past the bottom", "0-3 look=-2147483648\n1-3 look=-1\n", 0, INT32_MIN, 0},
        {"back in range", "0-3 wheel=2147483647\n1-3 wheel=2147483647\n1-3 wheel=-2147483647\n", 0, 0, 2147483647},
        {"ordinary sums", "0-3 turn=4 look=-2\n1 turn=3 wheel=120\n", 7, -2, 120},
    };
    const int32_t bindings[kActionCount] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInputScript script;
        std::string error;
        ASSERT_TRUE(script.Parse(c.script, bindings, error)) << error;
        KeyboardBlock keyboard{};
        MouseBlock mouse{};
        script.Frame(1, keyboard, mouse);
        EXPECT_EQ(mouse.deltaX, c.dx);
        EXPECT_EQ(mouse.deltaY, c.dy);
        EXPECT_EQ(mouse.deltaZ, c.dz);
    }
}

class BattleRunOutputsTest : public BattleRunCopyTest {};

// A picture asked for is written, in a window as without one; a picture of a step the run
// never reaches fails the run.
TEST_F(BattleRunOutputsTest, ARequestedPictureIsWrittenOrTheRunFails) {
    const struct Case {
        const char* name;
        const char* mode;
        const char* file;
        int at;
        int status;
    } cases[] = {
        {"window", "--window", "window.bmp", 20, 0},
        {"no window", "", "hidden.bmp", 20, 0},
        {"window, step never reached", "--window", "window-late.bmp", 400, 1},
        {"no window, step never reached", "", "hidden-late.bmp", 400, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = Run(std::string(c.mode) + " --steps 30 --shot '" + Shot(c.file).string() + "' --at " +
                                std::to_string(c.at));
        if (run.status == 77) GTEST_SKIP() << "no OpenGL display";
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_EQ(fs::exists(Shot(c.file)), c.status == 0);
        if (c.status == 0) { EXPECT_GT(fs::file_size(Shot(c.file)), 800u * 600u * 3u); }
    }
}

// Copies of the tool drawing in one game folder at once each write their own picture: same
// battle, same step, so every picture is the same, and none is lost to another copy.
TEST_F(BattleRunOutputsTest, CopiesRunningSideBySideInOneFolderKeepTheirOwnPictures) {
    constexpr int kCopies = 6;
    const std::string command = "pids=''; for i in $(seq " + std::to_string(kCopies) + "); do SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 '" BATTLERUN_EXE
                                "' --data '" + (temp_.Path() / "game").string() + "' --steps 10 --shot '" +
                                (temp_.Path() / "side-").string() +
                                "'$i.bmp >/dev/null & pids=\"$pids $!\"; done; failed=0; "
                                "for p in $pids; do wait $p || failed=$((failed+1)); done; echo failed=$failed";
    const ToolRun run = RunToolCommand(command);
    ASSERT_EQ(run.output, "failed=0\n");
    const std::string first = CTempFolder::Read(temp_.Path() / "side-1.bmp");
    EXPECT_GT(first.size(), 800u * 600u * 3u);
    for (int i = 2; i <= kCopies; ++i) EXPECT_TRUE(CTempFolder::Read(temp_.Path() / ("side-" + std::to_string(i) + ".bmp")) == first) << i;
    for (const auto& entry : fs::directory_iterator(temp_.Path() / "game"))
        EXPECT_NE(entry.path().extension(), ".bmp") << "left in the game folder: " << entry.path();
}

// A recording asked for in a window run is written, and a replay of it reaches the same end.
TEST_F(BattleRunOutputsTest, AWindowRunWritesItsRecording) {
    const fs::path record = temp_.Path() / "window.rec";
    const ToolRun recorded = Run("--window --steps 30 --record '" + record.string() + "'");
    EXPECT_EQ(recorded.status, 0) << recorded.output;
    ASSERT_TRUE(fs::exists(record));
    const ToolRun replayed = Run("--steps 30 --replay '" + record.string() + "'");
    EXPECT_EQ(replayed.status, 0) << replayed.output;
}

}  // namespace

namespace {

// Per unit a line of what checking a battle needs; the player's rounds fired by weapon kind
// match the player's own count.
TEST_F(BattleRunOutputsTest, EveryUnitIsReportedWithItsShotsHitsAndKills) {
    temp_.Write("fire.txt", "0 next-weapon\n60-179 fire\n");
    const ToolRun run = Run("--steps 240 --input '" + (temp_.Path() / "fire.txt").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::istringstream lines(run.output);
    int units = -1, reported = 0;
    bool damage = false;
    std::string line, playerUnit, playerWeapon;
    while (std::getline(lines, line)) {
        if (line.rfind("units ", 0) == 0) units = std::stoi(line.substr(6));
        if (line.rfind("unit ", 0) == 0) {
            EXPECT_EQ(line.rfind("unit " + std::to_string(reported) + " side ", 0), 0u) << line;
            for (const char* field : {" kind ", " alive ", " durability ", " kills ", " shots ", " hits "})
                EXPECT_NE(line.find(field), std::string::npos) << field << " in " << line;
            if (reported == 0) playerUnit = line;
            ++reported;
        }
        if (line.rfind("player weapon 1 type 0 ", 0) == 0) playerWeapon = line;
        damage = damage || line.rfind("damage ", 0) == 0;
    }
    EXPECT_EQ(reported, units);
    EXPECT_TRUE(damage);
    ASSERT_FALSE(playerWeapon.empty()) << run.output;
    const std::string shots = playerWeapon.substr(playerWeapon.rfind(' ') + 1);
    EXPECT_EQ(shots, "20");
    EXPECT_NE(playerUnit.find(" shots 0:" + shots + " "), std::string::npos) << playerUnit;
}

}  // namespace

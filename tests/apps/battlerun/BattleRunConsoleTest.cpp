// battlerun --shot on the sample game: the cockpit console stands over the battle. The
// picture stays in the build folder (shots/console.bmp) to be looked at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/apps/battlerun/ShotPixels.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

TEST(BattleRunConsole, TheConsoleStandsOverTheBattle) {
    ASSERT_TRUE(fs::exists(fs::path(GM_SAMPLE_GAME_DIR) / "Data")) << "no sample game";
    CTempFolder temp;
    fs::create_directories(temp.Path() / "game");
    fs::copy(fs::path(GM_SAMPLE_GAME_DIR) / "Data", temp.Path() / "game" / "Data", fs::copy_options::recursive);
    fs::create_directories(SHOT_DIR);
    const fs::path picture = fs::path(SHOT_DIR) / "console.bmp";
    // The GL driver keeps allocations of its own until exit: no leak check in the child.
    const ToolRun run = RunToolCommand("ASAN_OPTIONS=detect_leaks=0 '" BATTLERUN_EXE "' --data '" +
                                       (temp.Path() / "game").string() + "' --steps 400 --shot '" + picture.string() +
                                       "' --at 399");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string bmp = CTempFolder::Read(picture);
    ASSERT_EQ(bmp.size(), 54u + 800u * 600u * 3u);
    // The clock's six digits (six seconds in), the durability bar at full width, and the
    // squad's first radio line in white under the clock.
    EXPECT_GT(GreenPixels(bmp, 32, 12, 134, 34), 150);
    EXPECT_GT(GreenPixels(bmp, 364, 565, 464, 569), 300);
    int white = 0;
    for (int y = 49; y < 63; ++y)
        for (int x = 6; x < 200; ++x) {
            int c[3];
            Rgb(bmp, x, y, c);
            white += c[0] > 220 && c[1] > 220 && c[2] > 220;
        }
    EXPECT_GT(white, 20);
}

}  // namespace

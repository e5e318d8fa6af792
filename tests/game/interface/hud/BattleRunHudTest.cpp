// battlerun --shot on the sample game: the HUD over the battle view, the rifle's reticle on
// the aim point and the squad mates' markers with their member labels. The picture stays in
// the build folder to be looked at.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

// Pixels of an 800 x 600 24-bit bottom-up BMP in a box whose red, green and blue pass a test.
template <class Test>
int Count(const std::string& bmp, int left, int top, int right, int bottom, Test test) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const size_t at = 54 + (size_t(599 - y) * 800 + size_t(x)) * 3;
            count += test(int(uint8_t(bmp[at + 2])), int(uint8_t(bmp[at + 1])), int(uint8_t(bmp[at]))) ? 1 : 0;
        }
    return count;
}

// The HUD's colours as the sky (red above 120) and the olive ground never show them.
bool HudGreen(int r, int g, int b) { return r < 90 && g > r + 60 && g > b + 40; }
bool FriendBlue(int r, int g, int b) { return r < 90 && b > r + 80 && g > r + 40; }
bool EnemyRed(int r, int g, int b) { return r > 180 && g < 110 && b < 110; }

TEST(BattleRunHudTest, TheBattleViewShowsTheReticleAndTheSquadMatesMarkers) {
    ASSERT_TRUE(fs::exists(fs::path(GM_SAMPLE_GAME_DIR) / "Data")) << "no sample game";
    CTempFolder temp;
    fs::create_directories(temp.Path() / "game");
    fs::copy(fs::path(GM_SAMPLE_GAME_DIR) / "Data", temp.Path() / "game" / "Data", fs::copy_options::recursive);
    // The loader raises its rifle and turns to look along its squad.
    temp.Write("input.txt", "0 next-weapon\n0-40 turn=20\n");
    fs::create_directories(SHOT_DIR);
    const fs::path picture = fs::path(SHOT_DIR) / "hud-battle-view.bmp";
    // The GL driver keeps allocations of its own until exit: no leak check in the child.
    const ToolRun run = RunToolCommand("ASAN_OPTIONS=detect_leaks=0 '" BATTLERUN_EXE "' --data '" +
                                       (temp.Path() / "game").string() + "' --steps 91 --input '" +
                                       (temp.Path() / "input.txt").string() + "' --shot '" + picture.string() +
                                       "' --at 90");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string shot = CTempFolder::Read(picture);
    ASSERT_EQ(shot.size(), 54u + 800u * 600u * 3u);
    // The reticle's green ring about the aim point above the screen's middle.
    EXPECT_GT(Count(shot, 370, 100, 430, 200, HudGreen), 40);
    // The friend markers' corner brackets over the mates ahead, and no enemy marker.
    EXPECT_GT(Count(shot, 250, 50, 550, 350, FriendBlue), 150);
    EXPECT_EQ(Count(shot, 160, 60, 640, 420, EnemyRed), 0) << "over the battle view, clear of the console and the mates' portraits";
}

}  // namespace

// battlerun --shot on the sample game: the player's loader fires its shoulder missile, which
// flies ahead trailing smoke and bursts on the hillside. The pictures of the same step with and
// without the shot are compared; the one with the shot stays in the build folder to be looked at.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

// An 800 x 600 24-bit bottom-up BMP as the render context saves it.
struct Shot {
    std::string bytes;
    bool Valid() const { return bytes.size() == 54u + 800u * 600u * 3u; }
    // Red, green and blue of the pixel at (x, y), y counted from the top.
    void Rgb(int x, int y, int out[3]) const {
        const size_t at = 54 + (size_t(599 - y) * 800 + size_t(x)) * 3;
        for (int c = 0; c < 3; ++c) out[c] = uint8_t(bytes[at + 2 - size_t(c)]);
    }
};

class BattleRunEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(fs::path(GM_SAMPLE_GAME_DIR) / "Data")) << "no sample game";
        fs::create_directories(temp_.Path() / "game");
        fs::copy(fs::path(GM_SAMPLE_GAME_DIR) / "Data", temp_.Path() / "game" / "Data",
                 fs::copy_options::recursive);
    }

    // The picture of step kShotStep after the input script.
    Shot RunWith(const std::string& input, const fs::path& picture) {
        temp_.Write("input.txt", input);
        const ToolRun run = RunToolCommand("'" BATTLERUN_EXE "' --data '" + (temp_.Path() / "game").string() +
                                           "' --steps " + std::to_string(kShotStep + 1) + " --input '" +
                                           (temp_.Path() / "input.txt").string() + "' --shot '" + picture.string() +
                                           "' --at " + std::to_string(kShotStep));
        EXPECT_EQ(run.status, 0) << run.output;
        return Shot{CTempFolder::Read(picture)};
    }

    // The missile leaves at about step 91 (its launcher fires 90 frames after it is made) and
    // bursts about 20 steps later; the burst shows for 64 frames and the trail fades in 32.
    static constexpr int kShotStep = 120;
    CTempFolder temp_;
};

TEST_F(BattleRunEffectsTest, AMissileLeavesASmokeTrailAndBurstsInFireAhead) {
    const std::string select = "0 next-weapon\n20 next-weapon\n";  // rifle, then the shoulder missile
    const Shot idle = RunWith(select, temp_.Path() / "idle.bmp");
    fs::create_directories(SHOT_DIR);
    const Shot fired = RunWith(select + "60-100 fire\n", fs::path(SHOT_DIR) / "missile-burst.bmp");
    ASSERT_TRUE(idle.Valid());
    ASSERT_TRUE(fired.Valid());
    // Effects are added onto the scene, so they only brighten it. Fire: bright and warm.
    int brighter = 0, fire = 0, fireAhead = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            int a[3], b[3];
            idle.Rgb(x, y, a);
            fired.Rgb(x, y, b);
            if (b[0] + b[1] + b[2] - (a[0] + a[1] + a[2]) < 90) continue;
            ++brighter;
            if (b[0] >= 200 && b[0] - b[2] >= 80) {
                ++fire;
                fireAhead += (y < 300 && x > 200 && x < 600) ? 1 : 0;
            }
        }
    }
    EXPECT_GT(brighter, 400) << "burst and trail";
    EXPECT_GT(fire, 100) << "the burst's fire";
    EXPECT_GT(fireAhead * 10, fire * 9) << "the burst lies ahead of the loader, above the screen's middle";
    EXPECT_GT(brighter - fire, 100) << "the trail";
}

}  // namespace

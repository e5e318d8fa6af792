// battlerun --shot on the sample game: effects in a battle, each picture compared with the
// picture of the same step without the event that makes the effect. The pictures with the
// effects stay in the build folder to be looked at.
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

    // The picture of a step after the input script.
    Shot RunWith(const std::string& input, const std::string& options, int step, const fs::path& picture) {
        temp_.Write("input.txt", input);
        // The GL driver keeps allocations of its own until exit: no leak check in the child.
        const ToolRun run = RunToolCommand("ASAN_OPTIONS=detect_leaks=0 '" BATTLERUN_EXE "' --data '" + (temp_.Path() / "game").string() +
                                           "' --steps " + std::to_string(step + 1) + " --input '" +
                                           (temp_.Path() / "input.txt").string() + "' " + options + " --shot '" +
                                           picture.string() + "' --at " + std::to_string(step));
        EXPECT_EQ(run.status, 0) << run.output;
        return Shot{CTempFolder::Read(picture)};
    }

    CTempFolder temp_;
};

// Where on the picture an effect is expected: x from left to right, y above bottom.
struct Region {
    int left, right, bottom;
};

// Pixels the effects brighten (effects are added onto the scene, so they only brighten it),
// and of those the bright, warm ones of fire, all and in the region.
struct Brightened {
    int all = 0, fire = 0, fireInRegion = 0;
};
Brightened Compare(const Shot& before, const Shot& after, const Region& region) {
    Brightened out;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            int a[3], b[3];
            before.Rgb(x, y, a);
            after.Rgb(x, y, b);
            if (b[0] + b[1] + b[2] - (a[0] + a[1] + a[2]) < 90) continue;
            ++out.all;
            if (b[0] >= 200 && b[0] - b[2] >= 80) {
                ++out.fire;
                out.fireInRegion += (y < region.bottom && x > region.left && x < region.right) ? 1 : 0;
            }
        }
    }
    return out;
}

TEST_F(BattleRunEffectsTest, TheBattleShowsMissileTrailsBurstsAndExplosions) {
    const std::string missile = "0 next-weapon\n20 next-weapon\n", turn = "0-20 turn=20\n";
    const Region aheadAbove{200, 600, 300}, rightOfTheLoader{560, 800, 400};
    const struct Case {
        const char* name;  // of the picture left in the build folder
        std::string quietInput, input, options;
        int step;
        bool trail;
        Region region;
    } cases[] = {
        // The loader selects its rifle, then its shoulder missile, and holds the trigger; the
        // missile leaves at about step 91 (the launcher fires 90 frames after it is made) and
        // bursts on the hillside about 20 steps later. The burst shows for 64 frames, the
        // trail fades in 32.
        // The burst shows above the loader's shoulders.
        {"missile-burst", missile, missile + "60-100 fire\n", "", 120, true, aheadAbove},
        // The loader turns half way to its squad, which then stands ahead on the right; the mate
        // beside it is destroyed at step 100 and explodes (128 frames) right of the loader's
        // own back, which fills the middle of the view.
        {"squad-mate-explosion", turn, turn, "--kill 0:1@100", 130, false, rightOfTheLoader},
    };
    fs::create_directories(SHOT_DIR);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Shot quiet = RunWith(c.quietInput, "", c.step, temp_.Path() / "quiet.bmp");
        const Shot shown = RunWith(c.input, c.options, c.step, fs::path(SHOT_DIR) / (std::string(c.name) + ".bmp"));
        ASSERT_TRUE(quiet.Valid());
        ASSERT_TRUE(shown.Valid());
        const Brightened b = Compare(quiet, shown, c.region);
        EXPECT_GT(b.fire, 300) << "the fire of the burst";
        EXPECT_GT(b.fireInRegion * 10, b.fire * 9) << "where the event happens";
        if (c.trail) { EXPECT_GT(b.all - b.fire, 100) << "the smoke trail"; }
    }
}

}  // namespace

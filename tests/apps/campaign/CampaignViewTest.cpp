// The battle view of every campaign mission: battlerun draws a step of the mission from the
// player's chase camera once as it is and once without the player's machine (its model and the
// weapons it carries); the pixels that differ are the share of the picture the machine hides.
// The player must see the battlefield past his own machine: it covers at most a fifth. Both
// pictures of each mission stay under shots/campaign-view to be looked at.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/apps/battlerun/ShotPixels.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMissions = 11;        // the campaign's section of the mission list
constexpr int kStep = 120;           // the units have moved off their start
constexpr double kLargestShare = 0.2;
constexpr double kSmallestShare = 0.01;  // the machine is in the picture at all

// The file number of a mission of the list's campaign section ("mission00" is the last one).
int FileNumber(int index) { return index == 10 ? 0 : index + 1; }

// The share of the 800 x 600 pictures' pixels whose colour differs; -1 for pictures of
// another size.
double DifferingShare(const std::string& a, const std::string& b) {
    constexpr size_t kBytes = 54u + 800u * 600u * 3u;
    if (a.size() != kBytes || b.size() != kBytes) return -1.0;
    int differing = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            int p[3], q[3];
            Rgb(a, x, y, p);
            Rgb(b, x, y, q);
            differing += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
        }
    }
    return differing / (800.0 * 600.0);
}

class CampaignView : public testing::TestWithParam<int> {};

TEST_P(CampaignView, ThePlayersMachineCoversAtMostAFifthOfThePicture) {
    const int index = GetParam();
    char name[32];
    std::snprintf(name, sizeof name, "mission%02d", FileNumber(index));
    const fs::path folder = fs::path(SHOT_DIR) / "campaign-view";
    fs::create_directories(folder);
    const fs::path shot = folder / (std::string(name) + ".bmp");
    const fs::path bare = folder / (std::string(name) + "-bare.bmp");
    // The OpenGL driver's own leftovers at exit are not this test's subject.
    const ToolRun run = RunToolCommand("ASAN_OPTIONS=detect_leaks=0 '" BATTLERUN_EXE "' --data '" GM_SAMPLE_GAME_DIR
                                       "' --mission 0:" + std::to_string(index) + " --steps " + std::to_string(kStep + 1) +
                                       " --shot '" + shot.string() + "' --bare-shot '" + bare.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const double share = DifferingShare(CTempFolder::Read(shot), CTempFolder::Read(bare));
    std::printf("%s: the player's machine covers %.1f %% of the picture\n", name, share * 100.0);
    EXPECT_GE(share, kSmallestShare) << name;
    EXPECT_LE(share, kLargestShare) << name;
}

INSTANTIATE_TEST_SUITE_P(Campaign, CampaignView, testing::Range(0, kMissions), [](const testing::TestParamInfo<int>& info) {
    char name[32];
    std::snprintf(name, sizeof name, "mission%02d", FileNumber(info.param));
    return std::string(name);
});

}  // namespace

// battlerun --net --shot on the sample game: a co-operative battle of two in one process, seen
// from the host's machine (Fox 1) and from the client's (Fox 2). The pictures stay in the build folder
// (shots/net-battle-host.bmp, shots/net-battle-client.bmp) to be looked at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/apps/battlerun/ShotPixels.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kBmpSize = 54 + 800 * 600 * 3;

TEST(BattleRunNetShot, TheHostAndTheClientEachSeeTheBattleFromTheirOwnCockpit) {
    ASSERT_TRUE(fs::exists(fs::path(GM_SAMPLE_GAME_DIR) / "Data")) << "no sample game";
    CTempFolder temp;
    fs::create_directories(temp.Path() / "game");
    fs::copy(fs::path(GM_SAMPLE_GAME_DIR) / "Data", temp.Path() / "game" / "Data", fs::copy_options::recursive);
    std::ofstream(temp.Path() / "walk.txt") << "0-299 forward\n120-299 turn=2\n";
    fs::create_directories(SHOT_DIR);
    std::string pictures[2];
    const char* names[2] = {"net-battle-host.bmp", "net-battle-client.bmp"};
    for (int view = 0; view < 2; ++view) {
        const fs::path picture = fs::path(SHOT_DIR) / names[view];
        // The GL driver keeps allocations of its own until exit: no leak check in the child.
        const ToolRun run = RunToolCommand("ASAN_OPTIONS=detect_leaks=0 '" BATTLERUN_EXE "' --data '" +
                                           (temp.Path() / "game").string() + "' --net 2 --mission 1:0 --steps 300 --input '" +
                                           (temp.Path() / "walk.txt").string() + "' --shot '" + picture.string() +
                                           "' --view " + std::to_string(view));
        if (run.status == 77) GTEST_SKIP() << "no OpenGL display";
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("machine 1 client"), std::string::npos) << run.output;
        pictures[view] = CTempFolder::Read(picture);
        ASSERT_EQ(pictures[view].size(), kBmpSize) << names[view];
        // The cockpit console's clock (five seconds in) and durability bar over the battlefield.
        EXPECT_GT(GreenPixels(pictures[view], 32, 12, 134, 34), 150) << names[view];
        EXPECT_GT(GreenPixels(pictures[view], 364, 565, 464, 569), 300) << names[view];
    }
    // Two machines, two places on the battlefield.
    size_t differing = 0;
    for (size_t i = 54; i < kBmpSize; i += 3) differing += pictures[0].compare(i, 3, pictures[1], i, 3) != 0;
    EXPECT_GT(differing, size_t(800 * 600 / 4));
}

}  // namespace

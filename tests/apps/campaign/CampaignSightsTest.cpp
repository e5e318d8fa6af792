// What a player sees of the sample campaign beside the battles' course: every unit's picture
// fits the target panel's picture slot and shows a picture there, and mission 03's far canyon
// walls fade into the haze of the sky behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "engine/core/PackFile.h"
#include "game/data/UnitData.h"
#include "platform/d3dx/Image.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "tests/apps/battlerun/ShotPixels.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace {

// The target panel shows the picture at (97, 370) + (0, 120) on the 800 x 600 screen, in the
// frame's slot of 80 x 96.
constexpr int kSlotWidth = 80, kSlotHeight = 96;

class CampaignConsole : public ::testing::Test {
protected:
    void SetUp() override { platform::SetProgramFolder(GM_SAMPLE_GAME_DIR); }
    void TearDown() override { platform::SetProgramFolder({}); }
};

}  // namespace

TEST_F(CampaignConsole, EveryUnitPictureFitsTheTargetPanel) {
    CUnitData units;
    ASSERT_TRUE(units.Load(SJIS("Data\\Unit\\ユニットリスト.dat"))) << "no sample game";
    CPackFile pack;
    ASSERT_TRUE(pack.Open("Data\\Console.dat"));
    char* data = nullptr;
    unsigned size = 0;
    ASSERT_TRUE(pack.Read("Unit.bmp", &data, &size));
    d3dx::Image image;
    const bool decoded = d3dx::DecodeImage(data, size, &image) && !image.levels.empty();
    delete[] data;
    ASSERT_TRUE(decoded);
    const d3dx::ImageLevel& level = image.levels[0];
    int records = 0;
    for (int section = 0; section < CUnitData::kSectionCount; ++section) {
        for (const UnitRecord& r : units.GetSection(section)) {
            SCOPED_TRACE(std::string(r.TypeName) + " in section " + std::to_string(section));
            ++records;
            EXPECT_EQ(r.SpriteRight - r.SpriteLeft, kSlotWidth);
            EXPECT_EQ(r.SpriteBottom - r.SpriteTop, kSlotHeight);
            ASSERT_GE(r.SpriteLeft, 0);
            ASSERT_GE(r.SpriteTop, 0);
            ASSERT_LE(r.SpriteRight, int(level.width));
            ASSERT_LE(r.SpriteBottom, int(level.height));
            std::set<uint32_t> colours;
            for (int y = r.SpriteTop; y < r.SpriteBottom; ++y)
                for (int x = r.SpriteLeft; x < r.SpriteRight; ++x) colours.insert(level.Pixels()[size_t(y) * level.width + x]);
            EXPECT_GE(colours.size(), 3u) << "a picture, not a blank";
        }
    }
    EXPECT_GT(records, 20);
}

// Mission 03 at step 300, looking up the canyon: the right wall recedes into the fog 400-500
// away, standing 10-14 degrees over the horizon there. Along a row through it the picture
// changes gently from the fogged rock to the sky beside it; the picture stays in
// build/shots/mission03-canyon.bmp to be looked at.
TEST(CampaignSights, TheFarCanyonWallFadesIntoTheHaze) {
    std::filesystem::create_directories(SHOT_DIR);
    const std::string picture = std::string(SHOT_DIR) + "/mission03-canyon.bmp";
    const ToolRun run = RunToolCommand("ASAN_OPTIONS=detect_leaks=0 '" BATTLERUN_EXE "' --data '" GM_SAMPLE_GAME_DIR
                                       "' --mission 0:2 --steps 301 --shot '" + picture + "' --at 300");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string bmp = CTempFolder::Read(picture);
    ASSERT_EQ(bmp.size(), 54u + 800u * 600u * 3u);
    int wall[3], sky[3];
    Rgb(bmp, 540, 60, wall), Rgb(bmp, 470, 60, sky);
    for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(wall[c] - sky[c]), 48) << "channel " << c;
    int largestStep = 0;
    for (int x = 420; x < 640; ++x) {
        int a[3], b[3];
        Rgb(bmp, x, 60, a), Rgb(bmp, x + 1, 60, b);
        for (int c = 0; c < 3; ++c) largestStep = std::max(largestStep, std::abs(a[c] - b[c]));
    }
    EXPECT_LE(largestStep, 24) << "an edge between the far wall and the sky";
}

// What a player sees of the sample campaign beside the battles' course: every unit's picture
// fits the target panel's picture slot and shows a picture of its kind there, and mission 03's
// far canyon walls fade into the haze of the sky behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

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
// frame's slot of 80 x 96; the console's unit image holds one picture at the top left of each
// of its cells of 128 x 128.
constexpr int kSlotWidth = 80, kSlotHeight = 96, kCell = 128;

// The sample game's unit list and the console's unit image, which also stays in
// build/shots/unit-pictures.bmp to be looked at.
class CampaignConsole : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
        ASSERT_TRUE(units_.Load(SJIS("Data\\Unit\\ユニットリスト.dat"))) << "no sample game";
        CPackFile pack;
        ASSERT_TRUE(pack.Open("Data\\Console.dat"));
        char* data = nullptr;
        unsigned size = 0;
        ASSERT_TRUE(pack.Read("Unit.bmp", &data, &size));
        d3dx::Image image;
        const bool decoded = d3dx::DecodeImage(data, size, &image) && !image.levels.empty();
        std::filesystem::create_directories(SHOT_DIR);
        std::ofstream(std::string(SHOT_DIR) + "/unit-pictures.bmp", std::ios::binary).write(data, size);
        delete[] data;
        ASSERT_TRUE(decoded);
        level_ = image.levels[0];
    }
    void TearDown() override { platform::SetProgramFolder({}); }

    // The pixels of the record's picture, row by row.
    std::vector<uint32_t> Picture(const UnitRecord& r) const {
        std::vector<uint32_t> pixels;
        for (int y = r.SpriteTop; y < r.SpriteBottom; ++y)
            for (int x = r.SpriteLeft; x < r.SpriteRight; ++x) pixels.push_back(level_.Pixels()[size_t(y) * level_.width + x]);
        return pixels;
    }

    CUnitData units_;
    d3dx::ImageLevel level_;
};

TEST_F(CampaignConsole, EveryUnitPictureFitsTheTargetPanel) {
    int records = 0;
    for (int section = 0; section < CUnitData::kSectionCount; ++section) {
        for (const UnitRecord& r : units_.GetSection(section)) {
            SCOPED_TRACE(std::string(r.TypeName) + " in section " + std::to_string(section));
            ++records;
            EXPECT_EQ(r.SpriteRight - r.SpriteLeft, kSlotWidth);
            EXPECT_EQ(r.SpriteBottom - r.SpriteTop, kSlotHeight);
            EXPECT_EQ(r.SpriteLeft % kCell, 0) << "not at a cell's left";
            EXPECT_EQ(r.SpriteTop % kCell, 0) << "not at a cell's top";
            ASSERT_GE(r.SpriteLeft, 0);
            ASSERT_GE(r.SpriteTop, 0);
            ASSERT_LE(r.SpriteRight, int(level_.width));
            ASSERT_LE(r.SpriteBottom, int(level_.height));
            const std::vector<uint32_t> pixels = Picture(r);
            EXPECT_GE(std::set<uint32_t>(pixels.begin(), pixels.end()).size(), 3u) << "a picture, not a blank";
        }
    }
    EXPECT_GT(records, 20);
}

// A walking machine, a tank, a truck or a submarine each shows a picture of its own kind (the
// unit type, whatever the country): two records of different kinds differ in at least an
// eighth of the picture, more than a number or a detail drawn over one shape.
TEST_F(CampaignConsole, UnitsOfDifferentKindsShowDifferentPictures) {
    struct Shown {
        int kind;
        std::string name;
        std::vector<uint32_t> pixels;
    };
    std::vector<Shown> shown;
    for (int section = 0; section < CUnitData::kSectionCount; ++section)
        for (const UnitRecord& r : units_.GetSection(section)) {
            if (r.SpriteLeft < 0 || r.SpriteTop < 0 || r.SpriteRight > int(level_.width) || r.SpriteBottom > int(level_.height) ||
                r.SpriteRight - r.SpriteLeft != kSlotWidth || r.SpriteBottom - r.SpriteTop != kSlotHeight)
                continue;  // the test above names it
            shown.push_back({section % kUnitTypes, r.TypeName, Picture(r)});
        }
    std::set<int> kinds;
    for (const Shown& a : shown) {
        kinds.insert(a.kind);
        for (const Shown& b : shown) {
            if (&a >= &b || a.kind == b.kind) continue;
            size_t differing = 0;
            for (size_t i = 0; i < a.pixels.size(); ++i) differing += a.pixels[i] != b.pixels[i];
            EXPECT_GE(differing, a.pixels.size() / 8) << a.name << " (kind " << a.kind << ") looks like " << b.name << " (kind "
                                                      << b.kind << ")";
        }
    }
    EXPECT_GE(kinds.size(), 10u);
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

}  // namespace

// The sample unit list against the console's images: every unit's picture fits the target
// panel's picture slot and shows a picture there.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/PackFile.h"
#include "game/data/UnitData.h"
#include "platform/d3dx/Image.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"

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

// The unit tab's performance panel reads the machine's search figure from its sensor range
// and its armour figure from its durability.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/data/UnitData.h"
#include "game/menus/SquadTables.h"
#include "tests/game/shell/data/PlayerDataFixture.h"

namespace {

using SquadFiguresTest = PlayerDataTest;

const UnitRecord* FindUnit(const CUnitData& units, const char* name) {
    for (int32_t country = 0; country < 3; ++country)
        for (int32_t type = 0; type < 25; ++type)
            for (int32_t reg = 0; reg < units.GetCount(country, type); ++reg) {
                const UnitKey key{country, type, reg};
                const UnitRecord* record = units.GetData(&key);
                if (record && std::strcmp(record->Name, name) == 0) return record;
            }
    return nullptr;
}

TEST_F(SquadFiguresTest, SearchIsTheSensorRangeAndArmourTheDurability) {
    CPlayerData player(".");
    const UnitRecord* vanguard = FindUnit(*player.GetUnitData(), SJIS("ヴァンガード"));
    ASSERT_NE(vanguard, nullptr);
    ASSERT_NE(vanguard->RadarRange, vanguard->SensorRange) << "the sample tells the two ranges apart";
    ASSERT_NE(vanguard->FrontArmor, vanguard->Durability);
    // The sample's figures: weight 14.0, radar range 2000, sensor range 800, durability 1500,
    // front armour 50, concealment 12.
    const auto figures = squad::UnitFigures(*vanguard);
    const struct {
        size_t line;
        const char* format;
        int32_t value;
    } lines[] = {
        {0, SJIS("重量 : %d"), 14}, {1, SJIS("索敵 : %d"), 800}, {2, SJIS("装甲 : %d"), 1500}, {4, SJIS("隠蔽 : %d"), 12},
    };
    for (const auto& line : lines) {
        EXPECT_STREQ(figures[line.line].format, line.format) << line.line;
        EXPECT_EQ(figures[line.line].value, line.value) << line.line;
    }
}

}  // namespace

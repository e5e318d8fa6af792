// The unit tab's performance panel reads the machine's search figure from its sensor range
// and its armour figure from its durability.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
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

TEST(SquadFigures, FiguresAreTruncatedAndOnesPastTheIntegersShowTheNearest) {
    // A damaged unit list may hold any float: the panel truncates ordinary figures toward zero,
    // shows the nearest integer for one past them and 0 for one that is no number.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    const struct {
        const char* name;
        float value;
        int32_t shown;
    } cases[] = {
        {"a weight with a fraction", 14.9f, 14},
        {"a negative one, toward zero", -2.5f, -2},
        {"the largest float below 2^31", 2147483520.0f, 2147483520},
        {"2^31, one past the integers", 2147483648.0f, kMax},
        {"-2^31, the smallest integer", -2147483648.0f, kMin},
        {"the next float below -2^31", -2147483904.0f, kMin},
        {"infinity", kInf, kMax},
        {"minus infinity", -kInf, kMin},
        {"no number", kNaN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UnitRecord record{};
        record.Weight = c.value;
        record.SensorRange = c.value;
        const auto figures = squad::UnitFigures(record);
        EXPECT_EQ(figures[0].value, c.shown);
        EXPECT_EQ(figures[1].value, c.shown);
    }
    // The speed is figured per hour before it is truncated: 0.5 a frame is 108 km/h, and a
    // speed whose figure passes the integers shows the largest.
    UnitRecord record{};
    record.ForwardSpeed = 0.5f;
    EXPECT_EQ(squad::UnitFigures(record)[3].value, 108);
    record.ForwardSpeed = 1e30f;
    EXPECT_EQ(squad::UnitFigures(record)[3].value, kMax);
}

}  // namespace

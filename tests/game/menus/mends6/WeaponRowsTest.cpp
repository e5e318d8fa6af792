// The squad screen's weapon rows: a record below 256 has the value (type + 1) x 256 + record,
// and one of 256 or more (whose value of that form would read back as a record of the next
// type) a value of its own that reads back as itself; no two rows share a value.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "game/menus/SquadTables.h"

namespace {

TEST(WeaponRowsMends6, EveryRecordReadsBackAsItselfAndRecordsBelow256KeepTheirValues) {
    const struct {
        int32_t type, reg;
        int32_t value;  // 0: any value of its own (checked by reading it back)
    } rows[] = {
        {0, 0, 256},         {7, 255, 8 * 256 + 255}, {15, 17, 16 * 256 + 17},
        {7, 256, 0},         {7, 257, 0},             {0, 300, 0},
        {15, 65535, 0},      {23, 1000, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + "," + std::to_string(row.reg));
        const int32_t value = squad::WeaponRowValue(row.type, row.reg);
        ASSERT_GT(value, 0);
        if (row.value != 0) {
            EXPECT_EQ(value, row.value);
        }
        EXPECT_EQ(squad::RowType(value), row.type);
        EXPECT_EQ(squad::RowReg(value), row.reg);
    }
    EXPECT_EQ(squad::WeaponRowValue(7, 65536), -1);
    EXPECT_EQ(squad::WeaponRowValue(-1, 0), -1);

    std::map<int32_t, std::pair<int32_t, int32_t>> seen;
    for (int32_t type = 0; type < 24; ++type) {
        for (int32_t reg : {0, 1, 255, 256, 257, 511, 512, 1000, 65535}) {
            const int32_t value = squad::WeaponRowValue(type, reg);
            const auto [at, fresh] = seen.emplace(value, std::make_pair(type, reg));
            EXPECT_TRUE(fresh) << type << "," << reg << " shares its value with " << at->second.first << ","
                               << at->second.second;
        }
    }
}

}  // namespace

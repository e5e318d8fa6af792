// The squad screen's fixed parts that need no window: the frame table beside a machine
// model, the mount models' paths and pairs, the category names, the weapon types each slot
// offers and the value a weapon row carries, for every record.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "game/data/ByteCodec.h"
#include "game/menus/MenuDisplayModels.h"
#include "game/menus/SquadTables.h"
#include "platform/encoding/Encoding.h"

namespace {

using namespace menu_models;

// A frame table: version, 17 + 17 motion values (k and 100 + k), two extra frames, eleven
// mount frames (the given ones), optionally cut short.
std::string Table(int32_t version, const int32_t (&mounts)[kSlots], size_t keep = kFrameTableBytes) {
    CByteWriter out;
    out.I32(version);
    for (int k = 0; k < kMotions; ++k) out.I32(k);
    for (int k = 0; k < kMotions; ++k) out.I32(100 + k);
    out.I32(4), out.I32(-1);
    for (int32_t m : mounts) out.I32(m);
    return std::string(out.Data()).substr(0, keep);
}

constexpr int32_t kMounts[kSlots] = {5, 6, -1, 8, 9, 10, -1, -1, -1, -1, 15};

TEST(FrameTable, IsReadWholeOrNotAtAll) {
    struct Case {
        const char* what;
        std::string bytes;
        bool read;
    } cases[] = {
        {"version 1", Table(1, kMounts), true},
        {"longer file", Table(1, kMounts) + std::string(8, '\x7f'), true},
        {"version 0", Table(0, kMounts), false},
        {"version 2", Table(2, kMounts), false},
        {"one byte short", Table(1, kMounts, kFrameTableBytes - 1), false},
        {"empty", std::string(), false},
    };
    for (const Case& c : cases) {
        FrameTable table;
        table.mountFrame[0] = 77;  // an earlier value, kept when the file is refused
        EXPECT_EQ(ParseFrameTable(c.bytes, table), c.read) << c.what;
        if (!c.read) {
            EXPECT_EQ(table.mountFrame[0], 77) << c.what;
            continue;
        }
        EXPECT_EQ(table.motionStart[16], 16) << c.what;
        EXPECT_EQ(table.motionEnd[0], 100) << c.what;
        EXPECT_EQ(table.extraFrame[0], 4) << c.what;
        EXPECT_EQ(table.extraFrame[1], -1) << c.what;
        for (int s = 0; s < kSlots; ++s) EXPECT_EQ(table.mountFrame[s], kMounts[s]) << c.what << " slot " << s;
    }
}

TEST(FrameTable, PathsAndMountModels) {
    const std::pair<const char*, const char*> tables[] = {{".\\Data\\Unit\\PL_Guardian.yxf", ".\\Data\\Unit\\PL_Guardian.PRM"},
                                                          {"a.b.yxf", "a.b.PRM"},
                                                          {"NoDot", "NoDot"}};
    for (const auto& [model, table] : tables) EXPECT_EQ(FrameTablePath(model), table) << model;
    EXPECT_EQ(MountModelPath(".\\Data\\Weapon\\ML6_L.yxf", true), ".\\Data\\Weapon\\351aX5+_L_WMaunterOn.YXF");
    EXPECT_EQ(MountModelPath(".\\Data\\Weapon\\ML6_L.yxf", false), ".\\Data\\Weapon\\351aX5+_R_WMaunterOn.YXF");
    EXPECT_EQ(MountModelPath("ML6_L.yxf", true), "351aX5+_L_WMaunterOn.YXF");
    int pairs = 0;
    for (int32_t type = 0; type < 16; ++type) {
        for (int32_t reg = 0; reg < 8; ++reg) pairs += IsMountPair(type, reg);
    }
    EXPECT_EQ(pairs, 5);
    for (auto [type, reg] : {std::pair{6, 1}, {7, 1}, {7, 3}, {8, 0}, {9, 0}}) EXPECT_TRUE(IsMountPair(type, reg));
    EXPECT_STREQ(WeaponCategoryName(2), WeaponCategoryName(10));
    EXPECT_STREQ(WeaponCategoryName(5), SJIS("ハンドキャノン"));
    EXPECT_STREQ(WeaponCategoryName(16), "");
    EXPECT_STREQ(WeaponCategoryName(-1), "");
}

TEST(SquadTables, EachSlotOffersItsWeaponTypes) {
    struct Case {
        int32_t slot;
        std::vector<int32_t> types;
    } cases[] = {
        {squad::kLH, {0, 1, 2, 3}},       {squad::kRH, {0, 1, 2, 3, 4, 5}}, {squad::kLS, {6, 7, 8, 9, 10}},
        {squad::kRS, {6, 7, 8, 9, 10}},   {squad::kLP, {11, 12, 13, 14, 15}}, {squad::kRP, {11, 12, 13, 14, 15}},
        {6, {}}, {10, {}}, {11, {}}, {-1, {}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> types;
        for (const squad::OfferedType& offered : squad::OfferedTypes(c.slot)) types.push_back(offered.type);
        EXPECT_EQ(types, c.types) << "slot " << c.slot;
    }
    // Type 5 is a cannon in the rows and a hand cannon in the panel.
    EXPECT_STREQ(squad::OfferedTypes(squad::kRH)[5].rowName, SJIS("キャノン"));
    EXPECT_STREQ(squad::PanelTypeName(5), SJIS("ハンドキャノン"));
    EXPECT_STREQ(squad::SlotShortName(10), "B5");
    EXPECT_STREQ(squad::SlotLongName(10), "B5");
    EXPECT_STREQ(squad::SlotLongName(4), SJIS("左ポケット"));
    for (int32_t type = 0; type < 16; ++type) EXPECT_EQ(squad::IsTwoHanded(type), type == 4 || type == 5) << type;
}

TEST(SquadTables, WeaponRowValuesRoundTripBelowRecord256) {
    const std::pair<int32_t, int32_t> keys[] = {{0, 0}, {4, 0}, {15, 17}, {7, 255}};
    for (auto [type, reg] : keys) {
        const int32_t value = squad::WeaponRowValue(type, reg);
        EXPECT_GT(value, 255) << type << "," << reg;
        EXPECT_EQ(squad::RowType(value), type);
        EXPECT_EQ(squad::RowReg(value), reg);
    }
    EXPECT_EQ(squad::WeaponRowValue(7, 65536), -1) << "cannot be encoded";
    EXPECT_EQ(squad::WeaponRowValue(-1, 0), -1);
}

// A record below 256 has the value (type + 1) x 256 + record, and one of 256 or more (whose value
// of that form would read back as a record of the next type) a value of its own that reads back
// as itself; no two rows share a value.
TEST(SquadTables, EveryWeaponRowReadsBackAsItsRecordAndRecordsBelow256KeepTheirValues) {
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

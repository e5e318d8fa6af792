// Mission and map file fields as the battle takes them: start damages outside 0 to 1 taken as
// the nearest end, initial scan values as their thousandths within the i32 range, and fixed
// text fields kept byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "game/battle/BattleWorld.h"
#include "game/battle/FileFields.h"
#include "game/battle/MapData.h"
#include "game/battle/MissionData.h"
#include "game/battle/MissionMgr.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/units/Unit.h"
#include "tests/game/battle/FloatValues.h"
#include "tests/game/battle/SampleGameFolder.h"

using namespace sample_game;

namespace {

using namespace float_values;

// The sample's first mission with start damages and scan values of the test's own.
class MissionMembersTest : public SampleGameFolder {
protected:
    struct Slot {
        int32_t squad, member;
    };

    // The first `count` members with a unit.
    static std::vector<Slot> MembersWithUnits(const CMissionData& data, size_t count) {
        std::vector<Slot> slots;
        for (int32_t s = 0; s < data.GetSquadCount(); ++s)
            for (int32_t m = 0; m < kMissionSquadMembers && slots.size() < count; ++m)
                if (data.Squads()[size_t(s)].Members[m].Unit.Reg >= 0) slots.push_back({s, m});
        return slots;
    }
};

TEST_F(MissionMembersTest, StartDamageStaysWithinItsRangeAndScanCountsItsThousandths) {
    CMissionData data;
    ASSERT_TRUE(data.Read("Data\\Mission\\Mission00.dat"));
    const std::vector<Slot> slots = MembersWithUnits(data, 4);
    ASSERT_EQ(slots.size(), 4u);
    const struct {
        float damage, scan;
        bool whole;  // full durability (else none)
        int32_t progress;
    } setups[] = {{-1e23f, kNaN, true, 0}, {1e23f, 0.7f, false, 699},
                  {-kInf, 1e30f, true, std::numeric_limits<int32_t>::max()}, {kNaN, -2.0f, true, -2000}};
    for (size_t i = 0; i < slots.size(); ++i) {
        MissionMember& member = data.Squads()[size_t(slots[i].squad)].Members[slots[i].member];
        member.Unit.Damage = setups[i].damage;
        member.InitialScan = setups[i].scan;
    }
    ASSERT_TRUE(data.Save("Data\\Mission\\Mine.dat"));
    WriteMissionList({{"Mine.dat", "Map00.dat"}});

    CMissionMgr manager(nullptr, nullptr, nullptr, ".");
    CBattleWorld* world = manager.BuildMission(0, 0, nullptr);
    ASSERT_NE(world, nullptr);
    for (size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "damage " << setups[i].damage << ", scan " << setups[i].scan);
        const CUnit* unit = world->GetMember(slots[i].squad, slots[i].member)->GetUnit();
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->GetLifeRatio(), setups[i].whole ? 1.0f : 0.0f);
        // (A loader's crew may set it to full strength afterwards.)
        EXPECT_GE(unit->GetDurability(), 0);
        EXPECT_LE(unit->GetDurability(), unit->GetParam()->MaxDurability);
        const int32_t index = world->GetUnitIndex(unit);
        for (const CUnit* other = world->GetFirstUnit(); other; other = static_cast<const CUnit*>(other->GetNext())) {
            EXPECT_EQ(other->GetContacts()[index].ScanProgress, setups[i].progress);
        }
    }
}

// Text fields are written back as they were read, bytes after the text (or a missing end)
// included; where the texts are used they end with their fields.
TEST_F(SampleGameFolder, MapTextFieldsAreKeptByteForByte) {
    std::string bytes = Read("Data/Mission/Map00.dat");
    constexpr size_t kNameAt = 4, kFolderAt = 132;
    std::memset(bytes.data() + kNameAt, 'N', 128);                            // no end
    const std::string folder = std::string("Data\\Map\\Field01") + '\0' + "left over";
    std::memcpy(bytes.data() + kFolderAt, folder.data(), folder.size());      // bytes after the end
    temp.Write("Data/Mission/Texts.dat", bytes);
    CMapData map;
    ASSERT_TRUE(map.Read("Data\\Mission\\Texts.dat"));
    EXPECT_EQ(map.GetName(), std::string(128, 'N'));
    EXPECT_EQ(map.GetMapFolder(), "Data\\Map\\Field01");
    EXPECT_EQ(map.Encode(), bytes);

    WriteMissionList({{"Mission00.dat", "Texts.dat"}});
    CMissionMgr manager(nullptr, nullptr, nullptr, ".");
    EXPECT_NE(manager.BuildMission(0, 0, nullptr), nullptr) << "the folder ends at its NUL";
}

TEST_F(SampleGameFolder, MissionTextFieldsAreKeptByteForByte) {
    CMissionData data;
    ASSERT_TRUE(data.Read("Data\\Mission\\Mission00.dat"));
    MissionSquad& squad = data.Squads()[0];
    std::memset(squad.Name, 'S', sizeof squad.Name);
    std::memset(squad.Members[0].Name, 'M', sizeof squad.Members[0].Name);
    std::memset(squad.Members[0].ControllerName, 'C', sizeof squad.Members[0].ControllerName);
    std::memset(squad.Members[0].Unit.Name, 'U', sizeof squad.Members[0].Unit.Name);
    const std::string bytes = data.Encode();
    CMissionData copy;
    ASSERT_TRUE(copy.Decode(bytes));
    EXPECT_EQ(copy.Encode(), bytes);
    EXPECT_EQ(FieldText(copy.Squads()[0].Name), std::string(64, 'S'));
    ASSERT_TRUE(copy.Save("Data\\Mission\\Mine.dat"));
    WriteMissionList({{"Mine.dat", "Map00.dat"}});

    CMissionMgr manager(nullptr, nullptr, nullptr, ".");
    CBattleWorld* world = manager.BuildMission(0, 0, nullptr);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(std::string(world->GetSquadAt(0)->GetName()), std::string(63, 'S'));
    EXPECT_EQ(std::string(world->GetMember(0, 0)->GetName()), std::string(63, 'M'));
}

}  // namespace

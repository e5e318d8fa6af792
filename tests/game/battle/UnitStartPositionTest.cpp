// A mission is refused when a unit would be made at a position that is not a number; a member
// whose unit is never made (an empty slot, a unit the lists cannot build) keeps whatever its
// record holds, in single play and in the network's squads alike.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "game/battle/BattleWorld.h"
#include "game/battle/MissionData.h"
#include "game/battle/MissionMgr.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadSetup.h"
#include "tests/game/battle/SampleGameFolder.h"

namespace {

const float kNotANumber = std::copysign(std::numeric_limits<float>::quiet_NaN(), -1.0f);

class UnitStartPositionTest : public sample_game::SampleGameFolder {
protected:
    void SetUp() override {
        SampleGameFolder::SetUp();
        ASSERT_TRUE(sample.Read("Data\\Mission\\Mission00.dat"));
        for (MissionSquad& squad : sample.Squads())
            if (!player && squad.Type == kSquadSingle) player = &squad;
        ASSERT_NE(player, nullptr);
        ASSERT_GE(player->Members[0].Unit.Reg, 0) << "the sample's player leads a unit";
    }

    // Whether the sample's first mission, changed by `change` (on the player's squad), builds.
    bool Builds(const std::function<void(CMissionData&, MissionSquad&)>& change, const SquadSetup* setups = nullptr) {
        CMissionData data;
        EXPECT_TRUE(data.Read("Data\\Mission\\Mission00.dat"));
        MissionSquad* squad = nullptr;
        for (MissionSquad& s : data.Squads())
            if (!squad && s.Type == kSquadSingle) squad = &s;
        change(data, *squad);
        EXPECT_TRUE(data.Save("Data\\Mission\\Changed.dat"));
        WriteMissionList({{"Changed.dat", "Map00.dat"}});
        CMissionMgr manager(nullptr, nullptr, nullptr, ".");
        CBattleWorld* world = manager.BuildMission(0, 0, setups);
        EXPECT_EQ(manager.GetWorld(), world);
        return world != nullptr;
    }

    CMissionData sample;
    MissionSquad* player = nullptr;
};

TEST_F(UnitStartPositionTest, OnlyAMemberWhoseUnitIsMadeNeedsAPosition) {
    const struct {
        const char* name;
        std::function<void(CMissionData&, MissionSquad&)> change;
        bool builds;
    } cases[] = {
        {"the sample as it is", [](CMissionData&, MissionSquad&) {}, true},
        {"the leader at a NaN x", [](CMissionData&, MissionSquad& s) { s.Members[0].Unit.Position.x = kNotANumber; }, false},
        {"the leader at an infinite z",
         [](CMissionData&, MissionSquad& s) { s.Members[0].Unit.Position.z = std::numeric_limits<float>::infinity(); }, false},
        {"a free slot (type -1, record 0) at a NaN y",
         [](CMissionData&, MissionSquad& s) {
             s.Members[3].Unit.Type = -1;
             s.Members[3].Unit.Reg = 0;
             s.Members[3].Unit.Position.y = kNotANumber;
         },
         true},
        {"a unit the lists cannot build (type 18, record 999) at a NaN x",
         [](CMissionData&, MissionSquad& s) {
             s.Members[3].Unit = s.Members[0].Unit;
             s.Members[3].Unit.Type = 18;
             s.Members[3].Unit.Reg = 999;
             s.Members[3].Unit.Position.x = kNotANumber;
         },
         true},
        {"a record the unit list lacks at a NaN x",
         [](CMissionData&, MissionSquad& s) {
             s.Members[3].Unit = s.Members[0].Unit;
             s.Members[3].Unit.Reg = 999;
             s.Members[3].Unit.Position.x = kNotANumber;
         },
         true},
        {"the leader's unit in the free slot as well, at a NaN x",
         [](CMissionData&, MissionSquad& s) {
             s.Members[3].Unit = s.Members[0].Unit;
             s.Members[3].Unit.Position.x = kNotANumber;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Builds(c.change), c.builds);
    }
}

// The network's squads come from the lobby: a slot nobody took is a member of type -1 and
// record 0, and the mission file's position for it is never used.
TEST_F(UnitStartPositionTest, TheNetworksEmptySlotKeepsAnyPosition) {
    const UnitSetup leader = player->Members[0].Unit;
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "slot 1 taken" : "slot 1 empty");
        SquadSetup setups[2];
        for (SquadSetup& setup : setups) {
            setup.Members[0].Country = leader.Country;
            setup.Members[0].Type = leader.Type;
            setup.Members[0].Reg = leader.Reg;
            if (taken) setup.Members[1] = setup.Members[0];
        }
        const bool builds = Builds(
            [](CMissionData& data, MissionSquad& squad) {
                data.SetMissionType(kMissionCooperative);
                squad.Type = kSquadNetFox;
                squad.Members[1].Unit.Position.x = kNotANumber;
            },
            setups);
        EXPECT_EQ(builds, !taken);
    }
}

using sample_game::SampleGameFolder;

// The fuzzer's file: the sample's first mission with the player's unit at a negative NaN.
TEST_F(SampleGameFolder, NoBattleIsBuiltOnAMissionWithANaNPosition) {
    CMissionData data;
    ASSERT_TRUE(data.Read("Data\\Mission\\Mission00.dat"));
    ASSERT_TRUE(data.Save("Data\\Mission\\Good.dat"));
    MissionMember* first = nullptr;
    for (MissionSquad& squad : data.Squads())
        for (MissionMember& member : squad.Members)
            if (!first && member.Unit.Reg >= 0) first = &member;
    ASSERT_NE(first, nullptr);
    first->Unit.Position.x = kNotANumber;
    ASSERT_TRUE(data.Save("Data\\Mission\\NaN.dat"));
    WriteMissionList({{"Good.dat", "Map00.dat"}, {"NaN.dat", "Map00.dat"}});
    CMissionMgr manager(nullptr, nullptr, nullptr, ".");
    EXPECT_NE(manager.BuildMission(0, 0, nullptr), nullptr);
    EXPECT_EQ(manager.BuildMission(0, 1, nullptr), nullptr);
}

}  // namespace

// The battle set-up from mission data: squads, members, units, weapons, controllers,
// initial scans, the player and the preload counters.
#include <gtest/gtest.h>

#include <limits>

#include "game/ai/AiBase.h"
#include "game/battle/NullController.h"
#include "game/battle/PlayerController.h"
#include "game/battle/RemoteController.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponMgr.h"
#include "tests/game/battle/BattleWorldFixture.h"

using namespace world_test;

namespace {

// Of the eight slots only four get a unit: Fox 1, Fox 2, Remote and Odd kind. The cases cover each
// way in which a unit or a controller can be left out.
TEST_F(WorldTest, SetupMakesEverySquadMemberUnitAndController) {
    MissionSquad fox = Squad(kSquadSingle, 0, "Fox");
    fox.Members[0] = SubMember("Fox 1", kControllerPlayer, 0, 10, 20);
    fox.Members[1] = SubMember("Fox 2", kControllerAi, 1);
    fox.Members[2] = EmptyMember("Fox 3");  // inert, no unit
    fox.Members[3] = EmptyMember("Fox 4");
    fox.Members[3].ControllerKind = kControllerAi;  // AI without a unit: no controller
    MissionSquad other = Squad(7, 1, "Other");
    other.Members[0] = SubMember("Remote", kControllerRemote, 2);
    other.Members[0].NetSlot = 42;
    // Kind 9 is not a known controller kind: the unit is made all the same, but it gets no
    // controller.
    other.Members[1] = SubMember("Odd kind", 9, 0);
    other.Members[2] = SubMember("Missing record", kControllerAi, 17);  // no such unit
    data.Squads() = {fox, other};

    CBattleWorld& w = Build();
    ASSERT_EQ(w.GetSquadCount(), 2);
    CSquad* s0 = w.GetSquadAt(0);
    CSquad* s1 = w.GetSquadAt(1);
    EXPECT_STREQ(s0->GetName(), "Fox");
    EXPECT_EQ(s1->GetCountry(), 1);
    EXPECT_EQ(s1->GetType(), 7);

    // Units in squad and slot order.
    ASSERT_EQ(w.GetUnitCount(), 4);
    // Slots without a unit leave no gap, so the first unit of the second squad has index 2, not 4.
    EXPECT_EQ(w.GetUnitAt(0), s0->GetMember(0)->GetUnit());
    EXPECT_EQ(w.GetUnitAt(1), s0->GetMember(1)->GetUnit());
    EXPECT_EQ(w.GetUnitAt(2), s1->GetMember(0)->GetUnit());
    EXPECT_EQ(w.GetUnitAt(3), s1->GetMember(1)->GetUnit());
    EXPECT_EQ(s0->GetMember(2)->GetUnit(), nullptr);
    EXPECT_EQ(s1->GetMember(2)->GetUnit(), nullptr);

    CUnit* remoteUnit = w.GetUnitAt(2);
    EXPECT_EQ(remoteUnit->GetSquad(), s1);
    EXPECT_EQ(remoteUnit->GetMember(), s1->GetMember(0));
    EXPECT_EQ(remoteUnit->GetSide(), 1);
    // No position was given for this member, so it stands at 0, while Fox 1 takes the 20 from its
    // set-up as z.
    EXPECT_EQ(remoteUnit->GetPosition().x, 0.0f);
    EXPECT_EQ(w.GetUnitAt(0)->GetPosition().z, 20.0f);
    EXPECT_STREQ(s0->GetMember(2)->GetName(), "Fox 3");

    // One row for each slot of both squads. Slot 3 of the second squad was never filled in, and
    // its default is an inert controller without a unit.
    struct Expect {
        int squad, slot, kind;  // kind -1: no controller
    } expected[] = {
        {0, 0, kControllerPlayer}, {0, 1, kControllerAi},  // an inert controller for a submarine
        {0, 2, kControllerInert},  {0, 3, -1},
        {1, 0, kControllerRemote}, {1, 1, -1},
        {1, 2, -1},                {1, 3, kControllerInert},
    };
    for (const Expect& e : expected) {
        CUnitController* c = w.GetMember(e.squad, e.slot)->GetController();
        if (e.kind < 0) {
            EXPECT_EQ(c, nullptr) << e.squad << "/" << e.slot;
            // These slots have no controller, so the checks below would read through null.
            continue;
        }
        ASSERT_NE(c, nullptr) << e.squad << "/" << e.slot;
        EXPECT_EQ(c->GetKind(), e.kind) << e.squad << "/" << e.slot;
        EXPECT_EQ(c->GetSquad(), w.GetSquadAt(e.squad));
        EXPECT_EQ(c->GetMember(), w.GetMember(e.squad, e.slot));
        // For the inert members both sides are null: they have a controller but nothing to
        // control.
        EXPECT_EQ(c->GetUnit(), w.GetMember(e.squad, e.slot)->GetUnit());
        // The side of a controller comes from the country of its squad.
        EXPECT_EQ(c->GetSide(), w.GetSquadAt(e.squad)->GetCountry());
    }
    // GetKind reports the AI kind for this member, so only the class shows that its controller
    // does nothing.
    EXPECT_NE(dynamic_cast<CNullController*>(w.GetMember(0, 1)->GetController()), nullptr);
    auto* remote = dynamic_cast<CRemoteController*>(w.GetMember(1, 0)->GetController());
    ASSERT_NE(remote, nullptr);
    // The NetSlot of the set-up becomes the player number that the remote controller listens for.
    EXPECT_EQ(remote->GetPlayer(), 42);

    EXPECT_EQ(w.GetPlayerSquad(), s0);
    EXPECT_EQ(w.GetPlayerMember(), s0->GetMember(0));
    EXPECT_EQ(w.GetPlayerUnit(), w.GetUnitAt(0));
    EXPECT_EQ(w.GetPlayerUnitIndex(), 0);
    EXPECT_EQ(w.GetPlayerSquadIndex(), 0);
    EXPECT_EQ(w.GetPlayerSlot(), 0);
    EXPECT_NE(dynamic_cast<CPlayerController*>(w.GetPlayerController()), nullptr);
}

// Two conditions have to meet: a squad type that may hold the player and a member with the player
// controller. The computer squad comes first but has type 5, so it is passed over. In the hound
// squad slots 1 and 2 both qualify, and the lower slot wins.
TEST_F(WorldTest, ThePlayerIsTheFirstPlayerControllerInAPlayerSquad) {
    MissionSquad computer = Squad(5, 0, "Computer");
    computer.Members[0] = SubMember("Not me", kControllerPlayer, 0);
    MissionSquad hound = Squad(kSquadNetHound, 1, "Hound");
    hound.Members[1] = SubMember("Hound 2", kControllerPlayer, 1);
    hound.Members[2] = SubMember("Hound 3", kControllerPlayer, 2);
    data.Squads() = {computer, hound};
    CBattleWorld& w = Build();
    EXPECT_EQ(w.GetPlayerMember(), w.GetMember(1, 1));
    EXPECT_EQ(w.GetPlayerCountry(), 1);

    // With only the computer squad left nobody qualifies, and the world must report null instead
    // of taking the member anyway.
    world.reset();
    data.Squads() = {computer};
    EXPECT_EQ(Build().GetPlayerController(), nullptr);
}

// Slots 1, 3 and 5 take the right-hand model; every entry uses the unit's country.
TEST_F(WorldTest, WeaponsFollowTheSlotAndTheUnitsCountry) {
    MissionSquad fox = Squad(kSquadSingle, 0, "Fox");
    fox.Members[0] = SubMember("Fox 1", kControllerPlayer, 0);
    // Country 2 is wrong on purpose. The unit belongs to country 0, and the record looked up at
    // the end with WeaponKey{0, 0, 0} must match the first weapon.
    for (int slot = 0; slot < kUnitWeaponSlots; ++slot) {
        fox.Members[0].Unit.Weapons[slot] = {2, 0, slot % 2};  // assault rifles 0 and 1
    }
    // Type below 0 leaves the slot empty, which is why the mission ends up with 10 weapons.
    fox.Members[0].Unit.Weapons[10] = {0, -1, 0};
    fox.Members[1] = SubMember("Fox 2", kControllerAi, 1);
    fox.Members[1].Unit.Weapons[0] = {0, 0, -1};  // Reg below 0: no weapon
    fox.Members[2] = EmptyMember("Fox 3");
    fox.Members[2].Unit.Weapons[0] = {0, 0, 0};  // no unit: no weapon
    data.Squads() = {fox};
    CBattleWorld& w = Build();

    WeaponMgr* weapons = w.GetWeaponMgr();
    ASSERT_EQ(weapons->GetCount(), 10);
    int slot = 0;
    // Weapons are listed in the order of their slots and only the last slot is empty, so the
    // counter is also the slot number.
    for (CWeapon* weapon = weapons->GetFirstWeapon(); weapon; weapon = static_cast<CWeapon*>(weapon->GetNext())) {
        EXPECT_EQ(weapon->GetType(), 0);
        EXPECT_EQ(weapon->GetReg(), slot % 2);
        // Slots 7 and 9 also have Reg 1 but keep mount slot 0, so the side follows from the slot
        // and not from the Reg.
        EXPECT_EQ(weapon->GetMountSlot(), slot == 1 || slot == 3 || slot == 5 ? 1 : 0) << slot;
        ++slot;
    }
    const WeaponRecord* rifle = weapons->GetWeaponData()->GetData(WeaponKey{0, 0, 0});
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(weapons->GetFirstWeapon()->GetData().AttackPower, rifle->Attack);
    EXPECT_EQ(weapons->GetFirstWeapon()->GetAmmo(), uint32_t(rifle->Ammo));
}

// The range is above 0 up to and including 2: 2.0 still doubles the attack, while 2.5, 0 and -1
// leave it as it is in the record. Results are cut to whole numbers, as the casts in the table do.
TEST_F(WorldTest, PowerFactorOutsideItsRangeCountsAsOne) {
    UseStandardMission();
    CBattleWorld& w = Build();
    const int32_t attack = w.GetWeaponMgr()->GetWeaponData()->GetData(WeaponKey{0, 0, 0})->Attack;
    struct Case {
        float factor;
        int32_t attack;
    } cases[] = {{1.5f, int32_t(float(attack) * 1.5f)}, {2.0f, attack * 2}, {2.5f, attack},
                 {0.0f, attack},                        {-1.0f, attack},     {0.5f, int32_t(float(attack) * 0.5f)}};
    for (const Case& c : cases) {
        WeaponSetup setup;
        setup.PowerFactor = c.factor;
        CWeapon* weapon = w.GetWeaponMgr()->CreateWeapon(setup);
        ASSERT_NE(weapon, nullptr);
        EXPECT_EQ(weapon->GetData().AttackPower, c.attack) << c.factor;
    }
    // No record exists for type 30, and CreateWeapon answers with null.
    WeaponSetup none;
    none.Type = 30;
    EXPECT_EQ(w.GetWeaponMgr()->CreateWeapon(none), nullptr);
}

// A scan is stored in thousandths and cut, so 0.9999 becomes 999 and not 1000. The entry sits at
// the index of the scanned unit: the three units of the first squad come before it, so member 0 of
// the second squad is contact 3.
TEST_F(WorldTest, InitialScanReachesEveryUnitsTable) {
    UseStandardMission();
    data.Squads()[1].Members[0].InitialScan = 0.5f;
    data.Squads()[0].Members[1].InitialScan = 1.0f;
    data.Squads()[0].Members[2].InitialScan = 0.9999f;
    CBattleWorld& w = Build();
    for (CUnit* unit = w.GetFirstUnit(); unit; unit = static_cast<CUnit*>(unit->GetNext())) {
        EXPECT_EQ(unit->GetContacts()[3].ScanProgress, 500);
        EXPECT_EQ(unit->GetContacts()[1].ScanProgress, 1000);
        EXPECT_EQ(unit->GetContacts()[2].ScanProgress, 999);
        // Member 0 was given no initial scan, so its entry stays 0.
        EXPECT_EQ(unit->GetContacts()[0].ScanProgress, 0);
    }
}

// Values outside 0 to 1 reach every table as their thousandths, up to the ends of the i32 range.
TEST_F(WorldTest, InitialScansOutsideZeroToOneReachEveryUnitsTable) {
    // Small values are not clamped to 0 or 1000: -0.5 gives -500 and 1.5 gives 1500. 2147483.5 has
    // to give exactly 2147483500, which takes a product wider than float, as floats of that size
    // are 128 apart. 2147483.75 would give 2147483750, beyond the i32 maximum, and stops at
    // 2147483647.
    const struct {
        int squad, slot, index;
        float scan;
        int32_t progress;
    } cases[] = {{0, 0, 0, -0.5f, -500},
                 {0, 1, 1, 1.5f, 1500},
                 {0, 2, 2, 2147483.5f, 2147483500},
                 {1, 0, 3, 2147483.75f, std::numeric_limits<int32_t>::max()}};
    UseStandardMission();
    // The scans are read during set-up, so they have to be in the data before Build.
    for (const auto& c : cases) data.Squads()[size_t(c.squad)].Members[c.slot].InitialScan = c.scan;
    CBattleWorld& w = Build();
    for (CUnit* unit = w.GetFirstUnit(); unit; unit = static_cast<CUnit*>(unit->GetNext())) {
        for (const auto& c : cases) {
            EXPECT_EQ(unit->GetContacts()[c.index].ScanProgress, c.progress) << c.scan;
        }
    }
}

TEST_F(WorldTest, PreloadCountsTheUnitsMade) {
    UseStandardMission();
    // A power loader of the list: counted whether or not its class can make it.
    data.Squads()[1].Members[1] = SubMember("No class", kControllerAi, 0);
    data.Squads()[1].Members[1].Unit.Type = kUnitPowerLoader;
    // Made by hand instead of with Build, so that the counters can be read before the preload and
    // between the steps.
    world = std::make_unique<CBattleWorld>(nullptr, nullptr, nullptr, ".");
    // -1 means that no model is loaded for this key, which differs from a loaded model with no
    // uses.
    EXPECT_EQ(world->GetModelUseCount(0, kUnitSubmarine, 0), -1);
    ASSERT_TRUE(world->PreloadUnitModels("."));
    world->SetupMission(&data);
    EXPECT_EQ(world->GetModelUseCount(0, kUnitSubmarine, 0), 2);
    EXPECT_EQ(world->GetModelUseCount(0, kUnitSubmarine, 1), 1);
    // The preload finds nothing for Reg 3, so the count stays -1 even after the set-up.
    EXPECT_EQ(world->GetModelUseCount(0, kUnitSubmarine, 3), -1);
    EXPECT_EQ(world->GetModelUseCount(0, kUnitPowerLoader, 0), 1);
    EXPECT_NE(world->GetUnitRecord(0, kUnitSubmarine, 2), nullptr);
    // Releasing the models puts the counters back to -1, not to 0.
    world->ReleaseUnitModels();
    EXPECT_EQ(world->GetModelUseCount(0, kUnitSubmarine, 0), -1);
}

}  // namespace

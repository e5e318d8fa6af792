// The helicopter and battery AIs in headless battles on the sample game's training map, with
// squads the tests place: a battery turning onto whoever hit it and shooting over a building at
// a helicopter, a helicopter's attack run at its kept height, one starting off the map, and two
// runs of one battle ending in the same state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Frame.h"
#include "game/ai/AiCombatHeri.h"
#include "game/ai/AiGGHoudai.h"
#include "game/battle/BattleChecksum.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MissionData.h"
#include "game/battle/MissionMgr.h"
#include "game/battle/SquadMember.h"
#include "game/units/GunBattery.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"
#include "platform/files/GamePath.h"
#include "tests/game/ai/AiLoaderTestSupport.h"

namespace {

// SetUp builds a mission for its map alone. Start then turns the test's squad plans into mission
// records and keeps the world the manager makes of them. UnitOf, AiOf and Step read that world
// pointer, so they need a successful Start first, and units and controllers must be fetched again
// after a later Start. The tests hit a unit or deliver an order, step the world frame by frame,
// and compare what the AI decided with what its unit did. The last test works without the fixture
// and looks at a campaign mission as it is built.
constexpr int32_t kTrainingMission = 10;
constexpr int32_t kOmni = 0;
constexpr int32_t kSeifert = 1;
constexpr int32_t kBody1 = 6;
constexpr int32_t kBody2 = 7;
constexpr int32_t kRightHand = 1;

// One unit of a squad the test places: height above the ground, weapons by slot.
struct Placed {
    int32_t type;
    float x, z, height;
    int32_t controller;
    // For a helicopter, 0 is a crew that leaves quiet enemies alone and 1 one that attacks the
    // enemies it knows.
    int32_t aiSetting;
    std::vector<std::pair<int32_t, int32_t>> weapons;  // slot, weapon type (record 0)
    // 65536 to the full circle, with 0 facing north (+z): 16384 faces east and 32768 south.
    int32_t yaw = 0;
};

struct SquadPlan {
    int32_t country;
    int32_t squadType;  // 0 the player's
    std::vector<Placed> units;
};

Placed Loader(float x, float z, int32_t controller) {
    return {kUnitPowerLoader, x, z, 0.0f, controller, 0, {{kRightHand, kWeaponAssaultRifle}}};
}
Placed Battery(float x, float z, int32_t yaw = 0) {
    return {kUnitGunBattery, x, z, 0.0f, kControllerAi, 0, {{kBody1, kWeaponTankCannon}}, yaw};
}
// Carries both weapons of an attack run, so a test can tell from the two ammo counts which one has
// fired.
Placed Helicopter(float x, float z, float height, int32_t controller, int32_t aiSetting, int32_t yaw = 0) {
    return {kUnitCombatHeri, x, z, height, controller, aiSetting,
            {{kBody1, kWeaponBodyMissile}, {kBody2, kWeaponBodyMachineGun}}, yaw};
}


}  // namespace

class AirMission : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
        manager = std::make_unique<CMissionMgr>(nullptr, nullptr, nullptr, ".");
        // The training mission brings the map; the squads are the test's own.
        ASSERT_NE(manager->BuildMission(0, kTrainingMission, nullptr), nullptr);
    }
    // The manager goes first, and its world with it, while the program folder is still set. The
    // folder is a setting of the whole process, so it is cleared for the tests that follow.
    void TearDown() override {
        manager.reset();
        platform::SetProgramFolder({});
    }

    CBattleWorld* Start(const std::vector<SquadPlan>& plans) {
        // Some tests start several battles in a row; without the clearing, the squads of the last
        // one would stay in front and shift the squad numbers.
        data.Clear();
        data.SetMissionType(kMissionSingle);
        for (const SquadPlan& plan : plans) data.Squads().push_back(MakeSquad(plan));
        world = manager->StartWithMissionData(&data);
        return world;
    }
    MissionSquad MakeSquad(const SquadPlan& plan) const {
        MissionSquad squad;
        // The squad is not in the list yet when this runs, so the list's size is the index the
        // squad is about to get: the first is "squad 0".
        std::snprintf(squad.Name, sizeof squad.Name, "squad %zu", data.Squads().size());
        squad.Country = plan.country;
        squad.Type = plan.squadType;
        for (int slot = 0; slot < kMissionSquadMembers; ++slot) {
            MissionMember& member = squad.Members[slot];
            if (size_t(slot) >= plan.units.size()) {
                // Slots past the end of the plan are marked with Reg -1, where a placed unit has
                // 0. Units of a plan beyond kMissionSquadMembers are not placed.
                member.Unit.Reg = -1;
                continue;
            }
            const Placed& p = plan.units[size_t(slot)];
            const int length = std::snprintf(member.Name, sizeof member.Name, "%s %d", squad.Name, slot);
            // snprintf returns the length the whole text needs, so a value that reaches the
            // buffer's size means the name was cut.
            EXPECT_LT(length, int(sizeof member.Name));
            // Copies the whole array, not just the text, so ControllerName must be at least as
            // large as Name. The copy into the unit's name below goes by the target's size instead
            // and needs Name to be the larger or equal one.
            std::memcpy(member.ControllerName, member.Name, sizeof member.Name);
            member.ControllerKind = p.controller;
            member.AiSetting = p.aiSetting;
            UnitSetup& unit = member.Unit;
            std::memcpy(unit.Name, member.Name, sizeof unit.Name);
            // Only Seifert's list has batteries and helicopters.
            unit.Country = p.type == kUnitPowerLoader ? plan.country : kSeifert;
            unit.Type = p.type;
            unit.Reg = 0;
            // Type -1 leaves a slot empty. All slots are emptied before the listed weapons go in,
            // so a unit carries nothing the plan does not name.
            for (MissionWeaponSlot& w : unit.Weapons) w = {0, -1, 0};
            for (const auto& [slot2, type] : p.weapons) unit.Weapons[slot2] = {0, type, 0};
            // Heights in the plans count from the ground: 30 over ground at 12 gives y = 42. The
            // ground is also asked for at places off the map, which the off-map test needs.
            unit.Position = CVector3(p.x, Map()->GetGroundHeight(p.x, p.z) + p.height, p.z);
            unit.Yaw = p.yaw;
        }
        return squad;
    }

    CBattleMap* Map() const { return manager->GetMap(); }
    CUnit* UnitOf(int32_t squad, int32_t slot) const { return world->GetMember(squad, slot)->GetUnit(); }
    // Null when the member's controller is of another class, so the tests check the result before
    // they use it.
    template <class Ai>
    Ai* AiOf(int32_t squad, int32_t slot) const {
        return dynamic_cast<Ai*>(world->GetMember(squad, slot)->GetController());
    }
    void Step(int n) {
        for (int i = 0; i < n; ++i) world->Update();
    }
    // The unit is hit once by the attacker's weapon in the slot.
    static void HitBy(CUnit* unit, CUnit* attacker, int32_t slot) {
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_NE(attacker->GetWeapon(slot), nullptr);
        // The bullet pool of the attacker's weapon is the one argument that ties the hit to the
        // attacker. The hit point is simply the unit's own position.
        unit->Damage(1, &unit->GetPosition(), attacker->GetWeapon(slot)->GetBulletPool());
    }
    // The sideways offset of the unit as the battery's turret sees it (0 dead ahead).
    static float TurretOffset(const CUnit* battery, const CUnit* unit) {
        const CFrame* turret = static_cast<const CGGHoudai*>(battery)->GetTurretFrame();
        const CMatrix& m = turret->GetWorldMatrix();
        const CVector3& p = unit->GetPosition();
        // Row 4 of the world matrix is the turret's position and row 1 its right axis. The result
        // is the dot product of that axis with the unit-length direction to the target, so it is
        // the sine of the sideways angle: near 1 or -1 for a unit square to the side, and 0 for
        // one straight behind as well as ahead.
        CVector3 v(p.x - m.Get(4, 1), p.y - m.Get(4, 2), p.z - m.Get(4, 3));
        v.Normalize();
        return v.x * m.Get(1, 1) + v.y * m.Get(1, 2) + v.z * m.Get(1, 3);
    }

    // Members are destroyed in reverse order, so this one has to stand before the manager.
    CMissionData data;  // outlives the world the manager holds
    std::unique_ptr<CMissionMgr> manager;
    // Not owned; it points into the manager and is null until Start has run.
    CBattleWorld* world = nullptr;
};

TEST_F(AirMission, ABatteryTurnsOntoTheUnitThatHitItRatherThanANearerOne) {
    // Inside the base south of the warehouses: a loader 20 to the battery's south, and the one
    // that shoots it 60 to its east.
    ASSERT_NE(Start({{kOmni, 0, {Loader(1200, 955, kControllerPlayer), Loader(1260, 975, kControllerInert)}},
                     {kSeifert, 1, {Battery(1200, 975)}}}),
              nullptr);
    CUnit* battery = UnitOf(1, 0);
    CAiGGHoudai* ai = AiOf<CAiGGHoudai>(1, 0);
    ASSERT_NE(ai, nullptr);
    ASSERT_NE(static_cast<CGGHoudai*>(battery)->GetTurretFrame(), nullptr);
    CWeapon* gun = battery->GetWeapon(kBody1);
    ASSERT_NE(gun, nullptr);
    const uint32_t rounds = gun->GetAmmo();

    // One frame before the hit and 59 after it make 60 updates, the number after which a battery
    // has done its first think. The hit must come before that think, or the nearer loader would be
    // the choice.
    Step(1);
    HitBy(battery, UnitOf(0, 1), kRightHand);
    Step(59);
    EXPECT_EQ(ai->GetOrderState(), kAiAttack);
    EXPECT_EQ(ai->GetTargetUnit(), UnitOf(0, 1));
    // Gives the turret time to swing round and shoot.
    Step(400);
    EXPECT_EQ(battery->GetTarget(), UnitOf(0, 1));
    // A sine of 0.011 is an angle of about 0.6 degrees.
    EXPECT_LE(std::fabs(TurretOffset(battery, UnitOf(0, 1))), 0.011f);
    // Seen from the battery, south and east are a quarter turn apart, so with the turret on one
    // loader the other has an offset near 1 in size. This rules out a turret that happens to fit
    // both.
    EXPECT_GT(std::fabs(TurretOffset(battery, UnitOf(0, 0))), 0.5f);
    EXPECT_LT(gun->GetAmmo(), rounds);
    EXPECT_EQ(battery->GetRadarState(), 1);
}

TEST_F(AirMission, OverABuildingTheBatteryEngagesAHelicopterButNotAGroundUnit) {
    struct BehindCase {
        const char* what;
        Placed attacker;
        int32_t slot;
        bool engaged;
    };
    // The battery south of the warehouse at (1200, 1000) facing east, the attacker north of it.
    const BehindCase cases[] = {
        {"helicopter", Helicopter(1200, 1030, 30, kControllerInert, 0), kBody2, true},
        {"power loader", Loader(1200, 1030, kControllerInert), kRightHand, false},
    };
    // Start makes a new world on each pass, so the units and the ammo count are read again inside
    // the loop.
    for (const BehindCase& c : cases) {
        ASSERT_NE(Start({{kOmni, 0, {Loader(600, 600, kControllerPlayer), c.attacker}},
                         {kSeifert, 1, {Battery(1200, 975, 16384)}}}),
                  nullptr);
        // Guards what the test rests on: if the map had no building on the line between the two,
        // the loader case would show nothing.
        ASSERT_TRUE(Map()->IsBlocked(1200, 1000));
        CUnit* battery = UnitOf(1, 0);
        CUnit* attacker = UnitOf(0, 1);
        const uint32_t rounds = battery->GetWeapon(kBody1)->GetAmmo();
        Step(1);
        HitBy(battery, attacker, c.slot);
        Step(500);
        // The attacker becomes the target in both cases. What the building changes is whether the
        // battery turns, shoots and switches its radar on.
        EXPECT_EQ(AiOf<CAiGGHoudai>(1, 0)->GetTargetUnit(), attacker) << c.what;
        EXPECT_EQ(battery->GetWeapon(kBody1)->GetAmmo() < rounds, c.engaged) << c.what;
        // The turret starts facing east with the attacker to its north, an offset near 1 in size,
        // so a turret that has not moved stays outside the bound, as the loader case expects.
        EXPECT_EQ(std::fabs(TurretOffset(battery, attacker)) <= 0.011f, c.engaged) << c.what;
        EXPECT_EQ(battery->GetRadarState(), c.engaged ? 1 : 0) << c.what;
    }
}

TEST_F(AirMission, AHelicopterFliesARouteBackAtTheHeightItStartedAt) {
    // Along z = 700 the ground rises gently from x = 900 to 1200.
    ASSERT_NE(Start({{kOmni, 0, {Loader(300, 300, kControllerPlayer)}},
                     {kSeifert, 1, {Helicopter(880, 700, 30, kControllerAi, 0, 16384)}}}),
              nullptr);
    CUnit* heli = UnitOf(1, 0);
    CAiCombatHeri* ai = AiOf<CAiCombatHeri>(1, 0);
    ASSERT_NE(ai, nullptr);
    world->GetMember(1, 0)->Deliver(ai_test::Order(kMsgRoute, 1, {CVector3(1200, 0, 700)}));
    Step(1);
    // The first update takes the height, so the push downward has to come after it; otherwise the
    // lowered height would be the one that is kept.
    EXPECT_NEAR(ai->GetAltitudeOffset(), 30.0f, 1.0f);
    // Pushed 8 down after the height was taken: it climbs back and keeps the height.
    heli->SetPosition(heli->GetPosition() - CVector3(0, 8, 0));
    std::vector<float> errors;
    // Ends at the arrival, when the order changes to hold, or after 400 frames if the helicopter
    // never gets there.
    while (errors.size() < 400 && ai->GetOrderState() == kAiRoute) {
        world->Update();
        MapCell cell{};
        const CVector3& p = heli->GetPosition();
        ASSERT_TRUE(Map()->GetCell(p.x, p.z, &cell));
        // Negative while the helicopter is too low. Right after the push of 8 it starts near -8,
        // and one frame of climbing must still leave it below -6.
        errors.push_back(p.y - (float(cell.Height) + ai->GetAltitudeOffset()));
    }
    EXPECT_EQ(ai->GetOrderState(), kAiHold);
    EXPECT_NEAR(heli->GetPosition().x, 1200.0f, 1.0f);
    // The flight has to last more than 200 frames, or the loop below, which skips the climb back,
    // would check nothing.
    ASSERT_GT(errors.size(), 200u);
    EXPECT_LT(errors.front(), -6.0f);
    // Cell heights step by whole units, so the kept height wanders a little past one unit.
    for (size_t i = 200; i < errors.size(); ++i) EXPECT_LT(std::fabs(errors[i]), 2.5f) << i;
}

TEST_F(AirMission, AnAttackRunFiresAMissileThenTheMachineGun) {
    // A Seifert helicopter 40 above the ground facing away from the player's loader 250 north.
    ASSERT_NE(Start({{kOmni, 0, {Loader(1000, 950, kControllerPlayer)}},
                     {kSeifert, 1, {Helicopter(1000, 700, 40, kControllerAi, 1, 32768)}}}),
              nullptr);
    CUnit* heli = UnitOf(1, 0);
    CAiCombatHeri* ai = AiOf<CAiCombatHeri>(1, 0);
    ASSERT_NE(ai, nullptr);
    CWeapon* missile = heli->GetWeapon(kBody1);
    CWeapon* gun = heli->GetWeapon(kBody2);
    ASSERT_NE(missile, nullptr);
    ASSERT_NE(gun, nullptr);
    const uint32_t missiles = missile->GetAmmo(), rounds = gun->GetAmmo();

    // -1 until the event is seen; after that each variable keeps the first frame of its event.
    int missileFrame = -1, gunFrame = -1, runFrame = -1;
    for (int frame = 0; frame < 600 && gunFrame < 0; ++frame) {
        world->Update();
        if (runFrame < 0 && ai->GetFirePhase() == kHeriFiringRun) runFrame = frame;
        if (missileFrame < 0 && missile->GetAmmo() < missiles) missileFrame = frame;
        if (gunFrame < 0 && gun->GetAmmo() < rounds) gunFrame = frame;
        ASSERT_GT(heli->GetPosition().y, Map()->GetGroundHeight(heli->GetPosition().x, heli->GetPosition().z));
    }
    EXPECT_EQ(ai->GetOrderState(), kAiAttack);
    EXPECT_EQ(ai->GetTargetUnit(), UnitOf(0, 0));
    EXPECT_GT(runFrame, 60);  // after the first think and the turn in
    // The update that ends the turning in fires the missile itself, so both are seen in the same
    // frame.
    EXPECT_EQ(missileFrame, runFrame);
    EXPECT_GT(gunFrame, missileFrame);
    // The loop stops at the gun's first shot, so this says that one missile, and no second, went
    // before it.
    EXPECT_EQ(missile->GetAmmo(), missiles - 1);
    // A run lasts 900 frames and the loop at most 600, so the run cannot have ended yet.
    EXPECT_EQ(ai->GetFirePhase(), kHeriFiringRun);
}

TEST_F(AirMission, AHelicopterStartingOffTheMapTakesTheGroundForItsHeight) {
    const CVector3 start(-40, 0, 600);
    ASSERT_NE(Start({{kOmni, 0, {Loader(600, 900, kControllerPlayer)}},
                     {kSeifert, 1, {Helicopter(start.x, start.z, 50, kControllerAi, 0)}}}),
              nullptr);
    MapCell cell{};
    // The start must really lie off the map, where there is no cell to take a height from.
    ASSERT_FALSE(Map()->GetCell(start.x, start.z, &cell));
    CUnit* heli = UnitOf(1, 0);
    CAiCombatHeri* ai = AiOf<CAiCombatHeri>(1, 0);
    ASSERT_NE(ai, nullptr);
    // Read before the first update, because that update measures the height and may already move
    // the helicopter.
    const float y0 = heli->GetPosition().y;
    world->GetMember(1, 0)->Deliver(ai_test::Order(kMsgRoute, 1, {CVector3(200, 0, 600)}));
    Step(1);
    EXPECT_EQ(ai->GetAltitudeOffset(), y0 - Map()->GetGroundHeight(start.x, start.z));
    Step(400);
    const CVector3& p = heli->GetPosition();
    // From x = -40 the flight must have crossed the map's edge, so the heights below are checked
    // over real cells.
    EXPECT_GT(p.x, 0.0f);
    ASSERT_TRUE(std::isfinite(p.y));
    EXPECT_GT(p.y, y0);  // climbing after the higher ground on the map
    EXPECT_GT(p.y, Map()->GetGroundHeight(p.x, p.z) + 10.0f);
}

TEST_F(AirMission, TwoRunsOfABattleEndTheSame) {
    auto run = [this] {
        if (!Start({{kOmni, 0, {Loader(600, 900, kControllerPlayer), Loader(1260, 975, kControllerInert)}},
                    {kSeifert, 1, {Helicopter(600, 600, 40, kControllerAi, 1), Helicopter(640, 600, 40, kControllerAi, 1)}},
                    {kSeifert, 1, {Battery(1200, 975)}}})) {
            // A lambda that returns a value cannot use ASSERT, so a failed start is reported as 0.
            // The check for a nonzero first result keeps two failed starts from passing as equal.
            return uint64_t(0);
        }
        Step(1);
        HitBy(UnitOf(2, 0), UnitOf(0, 1), kRightHand);
        Step(900);
        return BattleChecksum::Compute(*world);
    };
    const uint64_t first = run();
    EXPECT_NE(first, 0u);
    // The second run uses the same manager, so anything the first battle left behind that changes
    // the outcome would show up here too.
    EXPECT_EQ(run(), first);
}

TEST(AirMissionSample, TheCampaignsHelicoptersAndBatteriesGetTheirAisAndWeapons) {
    platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
    CMissionMgr manager(nullptr, nullptr, nullptr, ".");
    CBattleWorld* world = manager.BuildMission(0, 7, nullptr);  // the base, with batteries and helicopters
    ASSERT_NE(world, nullptr);
    int helicopters = 0, batteries = 0;
    for (int32_t s = 0; s < world->GetSquadCount(); ++s) {
        for (int32_t slot = 0; slot < kMissionSquadMembers; ++slot) {
            const CSquadMember* member = world->GetMember(s, slot);
            // Squads need not fill all their slots, so both the member and its unit may be null.
            const CUnit* unit = member ? member->GetUnit() : nullptr;
            if (!unit) continue;
            if (unit->GetType() == kUnitCombatHeri) {
                ++helicopters;
                EXPECT_NE(dynamic_cast<const CAiCombatHeri*>(member->GetController()), nullptr);
                ASSERT_NE(unit->GetWeapon(kBody1), nullptr);
                EXPECT_EQ(unit->GetWeapon(kBody1)->GetType(), kWeaponBodyMissile);
            } else if (unit->GetType() == kUnitGunBattery) {
                ++batteries;
                EXPECT_NE(dynamic_cast<const CAiGGHoudai*>(member->GetController()), nullptr);
                ASSERT_NE(unit->GetWeapon(kBody1), nullptr);
                EXPECT_EQ(unit->GetWeapon(kBody1)->GetType(), kWeaponTankCannon);
            }
        }
    }
    // The exact counts keep the test from passing on a mission where the loops found nothing to
    // check.
    EXPECT_EQ(helicopters, 1);
    EXPECT_EQ(batteries, 2);
    platform::SetProgramFolder({});
}

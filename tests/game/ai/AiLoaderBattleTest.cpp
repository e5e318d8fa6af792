// Computer power loaders fighting on the sample game's map, headless: two squads armed with
// rifles and a sniper rifle fight it out the same way every run, their rounds finding their
// targets, and a building between attacker and target makes a normal attacker drive round it
// while a sniper waits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/MathTable.h"
#include "engine/core/Random.h"
#include "game/ai/AiPowerLoader.h"
#include "game/battle/BattleChecksum.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MissionData.h"
#include "game/battle/MissionMgr.h"
#include "game/battle/SquadMember.h"
#include "game/units/DamageWatch.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"
#include "platform/files/GamePath.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/game/ai/AiLoaderTestSupport.h"

using ai_test::Order;

namespace {

constexpr int32_t kTrainingMission = 10;  // its map has the warehouse at (1200, 1000)
constexpr int32_t kFacingSouth = 32768;
constexpr uint32_t kMagazines = 4;

enum Slot : int32_t { kLeftHand = 0, kRightHand = 1 };

struct LoaderPlan {
    float x, z;
    int32_t yaw;
    std::vector<std::pair<int32_t, int32_t>> weapons;  // slot, weapon type
    int32_t controller = kControllerAi;
};

MissionSquad MakeSquad(int32_t country, const std::vector<LoaderPlan>& loaders, int32_t aiSetting) {
    MissionSquad squad;
    squad.Country = country;
    squad.Type = 1;  // computer
    for (int32_t slot = 0; slot < kMissionSquadMembers; ++slot) {
        MissionMember& member = squad.Members[slot];
        if (slot >= int32_t(loaders.size())) {
            member.Unit.Reg = -1;
            continue;
        }
        const LoaderPlan& plan = loaders[size_t(slot)];
        std::snprintf(member.Name, sizeof member.Name, "PL%d-%d", int(country), int(slot));
        member.ControllerKind = plan.controller;
        member.AiSetting = aiSetting;
        UnitSetup& unit = member.Unit;
        unit.Country = country;
        unit.Type = kUnitPowerLoader;
        for (MissionWeaponSlot& w : unit.Weapons) w = {0, -1, 0};
        for (const auto& [weaponSlot, type] : plan.weapons) unit.Weapons[weaponSlot] = {0, type, 0};
        unit.Position = CVector3(plan.x, 0.0f, plan.z);
        unit.Yaw = plan.yaw;
    }
    return squad;
}

// The sample game's map with the given squads on it, on the recording render backend so that
// weapons get their models and muzzles.
class LoaderBattle {
public:
    explicit LoaderBattle(std::vector<MissionSquad> squads) : manager(Visual(gfx), nullptr, nullptr, ".") {
        if (!gfx.context || !manager.BuildMission(0, kTrainingMission, nullptr)) return;
        data.Clear();
        data.SetMissionType(kMissionSingle);
        data.Squads() = std::move(squads);
        for (MissionSquad& squad : data.Squads()) {
            for (MissionMember& member : squad.Members) {
                CVector3& at = member.Unit.Position;
                at.y = manager.GetMap()->GetGroundHeight(at.x, at.z);
            }
        }
        world = manager.StartWithMissionData(&data);
    }

    CUnit* Unit(int32_t squad, int32_t slot) const { return world->GetMember(squad, slot)->GetUnit(); }
    CAiPowerLoader* Ai(int32_t squad, int32_t slot) const {
        return dynamic_cast<CAiPowerLoader*>(world->GetMember(squad, slot)->GetController());
    }
    // Every weapon of that type carries that many magazines.
    void LoadMagazines(int32_t type, uint32_t count) {
        for (CUnit* unit = world->GetFirstUnit(); unit; unit = static_cast<CUnit*>(unit->GetNext())) {
            for (int32_t slot = 0; slot < kWeaponSlots; ++slot) {
                CWeapon* weapon = unit->GetWeapon(slot);
                if (weapon && weapon->GetType() == type) weapon->SetAmmo(weapon->GetAmmo() * count);
            }
        }
    }
    int32_t Alive(int32_t squad) const {
        int32_t alive = 0;
        for (int32_t slot = 0; slot < kMissionSquadMembers; ++slot) {
            const CSquadMember* member = world->GetMember(squad, slot);
            alive += member && member->GetUnit() && member->GetUnit()->IsAlive() ? 1 : 0;
        }
        return alive;
    }

    static CY3DVisualContext* Visual(ContextFixture& gfx) {
        InitMathTables();
        return gfx.Initialize(ContextFixture::GameDesc()) ? gfx.context.get() : nullptr;
    }

    ContextFixture gfx;
    CMissionData data;
    CMissionMgr manager;  // owns the world and the map; declared after the data it reads
    CBattleWorld* world = nullptr;
};

// Four against four, each with a rifle or, for the sniper, a sniper rifle in the right hand;
// every radar on.
std::vector<MissionSquad> TwoArmedSquads() {
    const std::vector<std::pair<int32_t, int32_t>> rifle = {{kRightHand, kWeaponAssaultRifle}};
    auto squad = [&rifle](int32_t country, float z, int32_t yaw) {
        const float x = 300.0f;
        return MakeSquad(country,
                         {{x, z, yaw, rifle}, {x + 16, z, yaw, rifle}, {x + 32, z, yaw, rifle},
                          {x + 48, z, yaw, {{kRightHand, kWeaponSniperRifle}}}},
                         1);
    };
    return {squad(0, 300.0f, 0), squad(1, 440.0f, kFacingSouth)};
}

// Rounds fired and hits scored, by weapon type.
class ShotCount : public IDamageWatcher {
public:
    ShotCount() { SetDamageWatcher(this); }
    ~ShotCount() override { SetDamageWatcher(nullptr); }
    ShotCount(const ShotCount&) = delete;
    ShotCount& operator=(const ShotCount&) = delete;

    void OnDamage(const DamageEvent& event) override {
        if (event.weapon) ++hits[event.weapon->GetType()];
    }
    // The rounds spent since the last call, by the ammunition every weapon lost.
    void Step(const CBattleWorld& world) {
        for (CUnit* unit = world.GetFirstUnit(); unit; unit = static_cast<CUnit*>(unit->GetNext())) {
            for (int32_t slot = 0; slot < kWeaponSlots; ++slot) {
                const CWeapon* weapon = unit->GetWeapon(slot);
                if (!weapon) continue;
                auto [seen, added] = ammo.try_emplace(weapon, weapon->GetAmmo());
                if (!added && seen->second > weapon->GetAmmo()) rounds[weapon->GetType()] += seen->second - weapon->GetAmmo();
                seen->second = weapon->GetAmmo();
            }
        }
    }

    std::map<int32_t, uint32_t> rounds, hits;

private:
    std::map<const CWeapon*, uint32_t> ammo;
};

struct BattleRecord {
    std::vector<uint64_t> checksums;  // every 60th step
    int32_t generatorIndex = 0;
    int32_t steps = 0;
    int32_t survivors[2]{};
    std::map<int32_t, uint32_t> rounds, hits;
};

BattleRecord Fight(int32_t maxSteps) {
    BattleRecord record;
    LoaderBattle battle(TwoArmedSquads());
    if (!battle.world) return record;
    for (int32_t squad = 0; squad < 2; ++squad) {
        battle.world->GetMember(squad, 3)->Deliver(Order(kMsgAttackMode, 4));  // the snipers snipe
        for (int32_t slot = 0; slot < kMissionSquadMembers; ++slot) {
            battle.world->GetMember(squad, slot)->Deliver(Order(kMsgRadar, 0));
        }
    }
    // Enough rounds to fight it out.
    battle.LoadMagazines(kWeaponAssaultRifle, kMagazines);
    battle.LoadMagazines(kWeaponSniperRifle, kMagazines);
    ShotCount count;
    count.Step(*battle.world);
    for (; record.steps < maxSteps && battle.Alive(0) > 0 && battle.Alive(1) > 0; ++record.steps) {
        battle.world->Update();
        count.Step(*battle.world);
        if ((record.steps + 1) % 60 == 0) record.checksums.push_back(BattleChecksum::Compute(*battle.world));
    }
    record.generatorIndex = battle.world->GetRandom()->index;
    record.survivors[0] = battle.Alive(0);
    record.survivors[1] = battle.Alive(1);
    record.rounds = count.rounds;
    record.hits = count.hits;
    return record;
}

float Flat(const CVector3& a, const CVector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

class AiLoaderBattle : public ::testing::Test {
protected:
    void SetUp() override { platform::SetProgramFolder(GM_SAMPLE_GAME_DIR); }
    void TearDown() override { platform::SetProgramFolder({}); }
};

TEST_F(AiLoaderBattle, TwoSquadsFightUntilOneIsDestroyedTheSameWayEveryRun) {
    constexpr int32_t kMaxSteps = 60 * 60 * 3;
    const BattleRecord first = Fight(kMaxSteps);
    ASSERT_GT(first.steps, 0);
    EXPECT_LT(first.steps, kMaxSteps);
    EXPECT_TRUE((first.survivors[0] == 0) != (first.survivors[1] == 0))
        << first.survivors[0] << " against " << first.survivors[1];

    // Rifle and sniper rounds fly at the height they were aimed at and find their targets (a
    // machine too short for its aim sends nearly every round into the ground). The sniper fires
    // from farther off at the slim sample machines, so fewer of its rounds find one.
    for (int32_t type : {kWeaponAssaultRifle, kWeaponSniperRifle}) {
        const uint32_t rounds = first.rounds.count(type) ? first.rounds.at(type) : 0;
        const uint32_t hits = first.hits.count(type) ? first.hits.at(type) : 0;
        const uint32_t roundsPerHit = type == kWeaponSniperRifle ? 40 : 20;
        EXPECT_GT(rounds, 0u) << type;
        EXPECT_GT(hits * roundsPerHit, rounds) << type << ": " << hits << " hits of " << rounds << " rounds";
    }

    const BattleRecord second = Fight(kMaxSteps);
    EXPECT_EQ(second.steps, first.steps);
    EXPECT_EQ(second.checksums, first.checksums);
    EXPECT_EQ(second.generatorIndex, first.generatorIndex);
}

// An attacker and a sniper south of the warehouse, their target standing north of it.
std::vector<MissionSquad> BuildingBetween() {
    const std::vector<std::pair<int32_t, int32_t>> rifle = {{kRightHand, kWeaponAssaultRifle}};
    return {MakeSquad(0, {{1190, 970, 0, rifle}, {1210, 970, 0, {{kRightHand, kWeaponSniperRifle}}}}, -1),
            MakeSquad(1, {{1200, 1030, kFacingSouth, rifle, kControllerInert}}, 0)};
}

TEST_F(AiLoaderBattle, ABuildingBetweenMakesANormalAttackerGoRoundWhileTheSniperWaits) {
    LoaderBattle battle(BuildingBetween());
    ASSERT_NE(battle.world, nullptr);
    ASSERT_TRUE(battle.world->GetMap()->IsBlocked(1200, 1000));
    CAiPowerLoader* attacker = battle.Ai(0, 0);
    CAiPowerLoader* sniper = battle.Ai(0, 1);
    const int32_t target = battle.world->GetUnitIndex(battle.Unit(1, 0));
    battle.world->GetMember(0, 1)->Deliver(Order(kMsgAttackMode, 5));
    battle.world->GetMember(0, 0)->Deliver(Order(kMsgAttack, target));
    battle.world->GetMember(0, 1)->Deliver(Order(kMsgAttack, target));
    const CVector3 attackerStart = battle.Unit(0, 0)->GetPosition();
    const CVector3 sniperStart = battle.Unit(0, 1)->GetPosition();

    battle.world->Update();
    EXPECT_EQ(attacker->GetOrderState(), kAiApproach);
    EXPECT_EQ(sniper->GetOrderState(), kAiAttack);

    // The attacker drives until it sees round the building, then attacks again.
    bool approached = false;
    for (int32_t step = 0; step < 60 * 60 && !approached; ++step) {
        battle.world->Update();
        approached = attacker->GetOrderState() == kAiAttack;
    }
    EXPECT_TRUE(approached);
    EXPECT_GT(Flat(battle.Unit(0, 0)->GetPosition(), attackerStart), 10.0f);
    EXPECT_LT(Flat(battle.Unit(0, 1)->GetPosition(), sniperStart), 1.0f);
    EXPECT_EQ(sniper->GetOrderState(), kAiAttack);
    EXPECT_EQ(battle.Unit(0, 1)->GetControl().Fire, 0);
}

TEST_F(AiLoaderBattle, ATargetDestroyedBehindTheBuildingEndsTheApproach) {
    LoaderBattle battle(BuildingBetween());
    ASSERT_NE(battle.world, nullptr);
    CAiPowerLoader* attacker = battle.Ai(0, 0);
    battle.world->GetMember(0, 0)->Deliver(Order(kMsgAttack, battle.world->GetUnitIndex(battle.Unit(1, 0))));
    battle.world->Update();
    ASSERT_EQ(attacker->GetOrderState(), kAiApproach);

    battle.Unit(1, 0)->SetDurability(0);
    battle.Unit(1, 0)->SetAlive(false);
    for (int32_t step = 0; step < 61; ++step) battle.world->Update();  // one think and one attack step
    EXPECT_EQ(attacker->GetOrderState(), kAiNone);
}

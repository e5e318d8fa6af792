// The land-vehicle AIs in headless battles of the sample game: an enemy tank column on a
// looping route engages the player's squad and fires only with its turret on the target, a
// building between a tank and a ground target holds its fire, a truck ordered to attack stops,
// and a battle replays to the same checksum.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/render/Frame.h"
#include "engine/render/VisualContextDesc.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/ai/AiTank.h"
#include "game/battle/BattleChecksum.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MissionMgr.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/units/GroundVehicle.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/NullBackend.h"
#include "tests/game/ai/AiLoaderTestSupport.h"

using ai_test::Order;

namespace {

constexpr int32_t kTrainingMission = 10;
constexpr int32_t kBaseMission = 0;  // the tanks' squad is 2 in both; the helicopters' 4 here
constexpr int32_t kPlayerSquad = 0;
constexpr int32_t kTankSquad = 2;
constexpr int32_t kColumn = 3;  // tanks of the training mission
constexpr int32_t kTruckMission = 4;
constexpr int32_t kTruckSquad = 5;
constexpr int32_t kHeliSquad = 4;

// The lateral offset of the target from the turret's aim, as the controller measures it.
float TurretOffset(const CUnit* tank, const CUnit* target) {
    const auto* vehicle = dynamic_cast<const CGroundVehicle*>(tank);
    const CMatrix& m = vehicle->GetTurretFrame()->GetWorldMatrix();
    const CVector3& t = target->GetPosition();
    CVector3 u(t.x - m.Get(4, 1), t.y - m.Get(4, 2), t.z - m.Get(4, 3));
    u.Normalize();
    return u.x * m.Get(1, 1) + u.y * m.Get(1, 2) + u.z * m.Get(1, 3);
}

bool IsStill(const ControlBlock& c) {
    const ControlBlock zero;
    return std::memcmp(&c, &zero, sizeof c) == 0;
}

// A battle on a render context that draws nothing, so that the weapons have their models and
// muzzles and really shoot.
class Battle {
public:
    explicit Battle(int32_t mission) : visual(StartVisual()), manager(visual.get(), nullptr, nullptr, ".") {
        world = manager.BuildMission(0, mission, nullptr);
    }
    static std::unique_ptr<CY3DVisualContext> StartVisual() {
        gfx::NullBackend::Install();
        auto context = std::make_unique<CY3DVisualContext>();
        const VisualContextDesc desc = GameVisualContextDesc();
        EXPECT_TRUE(context->Initialize(&desc));
        return context;
    }

    CSquadMember* Member(int32_t squad, int32_t slot) const { return world->GetMember(squad, slot); }
    CUnit* UnitOf(int32_t squad, int32_t slot) const { return Member(squad, slot)->GetUnit(); }
    CAiTankBase* AiOf(int32_t squad, int32_t slot) const {
        return dynamic_cast<CAiTankBase*>(Member(squad, slot)->GetController());
    }
    void Place(int32_t squad, int32_t slot, float x, float z, float above = 0.0f) {
        UnitOf(squad, slot)->SetPosition(CVector3(x, world->GetMap()->GetGroundHeight(x, z) + above, z));
    }
    void Step(int n) {
        for (int i = 0; i < n; ++i) world->Update();
    }

    // The training mission's tank column, aggressive, on a looping route toward the player's
    // squad, which waits in a valley in sight of it.
    void SendColumn() {
        for (int32_t slot = 0; slot < 4; ++slot) Place(kPlayerSquad, slot, 640.0f + 16.0f * float(slot), 320.0f);
        for (int32_t slot = 0; slot < kColumn; ++slot) {
            Place(kTankSquad, slot, 640.0f + 24.0f * float(slot), 560.0f);
            AiOf(kTankSquad, slot)->SetAiSetting(1);
            Member(kTankSquad, slot)->Deliver(Order(kMsgRoute, 7, {CVector3(640, 0, 440), CVector3(740, 0, 460)}));
        }
    }

    std::unique_ptr<CY3DVisualContext> visual;
    CMissionMgr manager;
    CBattleWorld* world = nullptr;
};

}  // namespace

class AiVehicleMission : public ::testing::Test {
protected:
    void SetUp() override { platform::SetProgramFolder(GM_SAMPLE_GAME_DIR); }
    void TearDown() override { platform::SetProgramFolder({}); }
};

TEST_F(AiVehicleMission, TheSampleVehiclesGetTheirAisFromTheFactory) {
    // The convoy mission: tanks, anti-aircraft vehicles, trucks and wheeled carriers.
    struct VehicleCase {
        int32_t squad;
        int32_t type;
        bool (*is)(const CUnitController*);
    };
    const auto tankAi = [](const CUnitController* c) { return dynamic_cast<const CAiTank*>(c) != nullptr; };
    const auto truckAi = [](const CUnitController* c) { return dynamic_cast<const CAiTrack*>(c) != nullptr; };
    const auto wheelAi = [](const CUnitController* c) { return dynamic_cast<const CAiWheelVehicle*>(c) != nullptr; };
    const VehicleCase cases[] = {
        {kTankSquad, kUnitTank, tankAi},
        {4, kUnitTrackedCarrier, tankAi},
        {kTruckSquad, kUnitTruck, truckAi},
        {6, kUnitWheelVehicle, wheelAi},
    };
    Battle battle(kTruckMission);
    ASSERT_NE(battle.world, nullptr);
    for (const VehicleCase& c : cases) {
        ASSERT_EQ(battle.UnitOf(c.squad, 0)->GetType(), c.type) << c.squad;
        EXPECT_TRUE(c.is(battle.Member(c.squad, 0)->GetController())) << c.squad;
    }
}

TEST_F(AiVehicleMission, ATankColumnEngagesThePlayersSquadAndFiresOnlyOnTarget) {
    Battle battle(kTrainingMission);
    ASSERT_NE(battle.world, nullptr);
    battle.SendColumn();
    const CSquad* player = battle.world->GetPlayerSquad();
    int fired = 0;
    uint32_t shells = 0;
    for (int32_t slot = 0; slot < kColumn; ++slot) shells += battle.UnitOf(kTankSquad, slot)->GetWeapon(6)->GetAmmo();
    for (int frame = 0; frame < 1200; ++frame) {
        battle.world->Update();
        for (int32_t slot = 0; slot < kColumn; ++slot) {
            CAiTankBase* ai = battle.AiOf(kTankSquad, slot);
            // A destroyed tank's controller is no longer updated: its last block stays as it was.
            if (!ai->GetUnit()->IsAlive() || !ai->GetControl()->Fire) continue;
            ++fired;
            ASSERT_NE(ai->GetTargetUnit(), nullptr);
            EXPECT_EQ(ai->GetTargetUnit()->GetSquad(), player) << frame;
            EXPECT_LE(std::fabs(TurretOffset(ai->GetUnit(), ai->GetTargetUnit())), 0.011f) << "tank " << slot << " frame " << frame;
        }
    }
    uint32_t left = 0;
    for (int32_t slot = 0; slot < kColumn; ++slot) {
        EXPECT_EQ(battle.AiOf(kTankSquad, slot)->GetAttackMode(), 1) << slot;
        left += battle.UnitOf(kTankSquad, slot)->GetWeapon(6)->GetAmmo();
    }
    EXPECT_GT(fired, 0);
    EXPECT_LT(left, shells);
}

TEST_F(AiVehicleMission, ABuildingBetweenHoldsATankBackFromGroundTargetsOnly) {
    // The tank south of the outpost's tower, a loader of the player's north of it.
    Battle battle(kBaseMission);
    ASSERT_NE(battle.world, nullptr);
    const CBattleMap* map = battle.world->GetMap();
    ASSERT_TRUE(map->IsBlocked(1340, 1400));
    ASSERT_FALSE(map->IsBlocked(1340, 1376));
    ASSERT_FALSE(map->IsBlocked(1340, 1424));
    battle.Place(kTankSquad, 0, 1340, 1376);
    battle.Place(kPlayerSquad, 1, 1340, 1424);
    CAiTankBase* ai = battle.AiOf(kTankSquad, 0);
    CUnit* loader = battle.UnitOf(kPlayerSquad, 1);
    ai->SetAiSetting(1);
    battle.UnitOf(kTankSquad, 0)->GetContacts()[battle.world->GetUnitIndex(loader)].AttackedBy = 1;
    battle.Step(60);
    ASSERT_EQ(ai->GetOrderState(), kAiAttack);
    ASSERT_EQ(ai->GetTargetUnit(), loader);
    battle.Step(1);
    EXPECT_TRUE(IsStill(*ai->GetControl())) << "waits with everything at rest";

    // A helicopter over the same spot is engaged over the building.
    battle.Place(kHeliSquad, 0, 1340, 1424, 40);
    battle.Member(kTankSquad, 0)->Deliver(Order(kMsgAttack, battle.world->GetUnitIndex(battle.UnitOf(kHeliSquad, 0))));
    battle.Step(1);
    EXPECT_FALSE(IsStill(*ai->GetControl()));
    EXPECT_EQ(ai->GetTargetUnit(), battle.UnitOf(kHeliSquad, 0));
}

TEST_F(AiVehicleMission, ATruckOrderedToAttackStopsAndFiresNothing) {
    Battle battle(kTruckMission);
    ASSERT_NE(battle.world, nullptr);
    CUnit* truck = battle.UnitOf(kTruckSquad, 0);
    CUnit* target = battle.UnitOf(kPlayerSquad, 0);
    battle.Member(kTruckSquad, 0)->Deliver(Order(kMsgRoute, 1, {CVector3(486, 0, 1200)}));
    battle.Step(120);
    const float start = truck->GetPosition().z;
    battle.Step(60);
    ASSERT_LT(truck->GetPosition().z, start - 1.0f) << "drives its route";

    battle.Member(kTruckSquad, 0)->Deliver(Order(kMsgAttack, battle.world->GetUnitIndex(target)));
    EXPECT_EQ(truck->GetTarget(), target);
    const ControlBlock still;
    for (int frame = 0; frame < 400; ++frame) {
        battle.world->Update();
        ASSERT_EQ(std::memcmp(battle.AiOf(kTruckSquad, 0)->GetControl(), &still, sizeof still), 0) << frame;
    }
    const CVector3 stopped = truck->GetPosition();
    battle.Step(60);
    EXPECT_EQ(truck->GetPosition().x, stopped.x);
    EXPECT_EQ(truck->GetPosition().z, stopped.z);
    EXPECT_EQ(battle.AiOf(kTruckSquad, 0)->GetTargetUnit(), target);
    EXPECT_EQ(truck->GetRadarState(), 0);
}

TEST_F(AiVehicleMission, AVehicleBattleReplaysToTheSameChecksum) {
    auto run = [] {
        Battle battle(kTrainingMission);
        if (!battle.world) return uint64_t(0);
        battle.SendColumn();
        battle.Step(400);
        return BattleChecksum::Compute(*battle.world);
    };
    const uint64_t first = run();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(run(), first);
}

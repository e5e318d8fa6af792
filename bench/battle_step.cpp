// A headless battle of 128 power loaders in 32 squads of four, two sides facing each other
// across the enemy base of the training map (buildings and walls between them). Every member
// has a computer controller from the AI manager and a hand weapon of the sample list: two
// rifles, a grenade launcher and a sniper rifle per squad. After a warm-up that brings the
// sides into contact, each iteration is one whole world step: contacts, projectile and case
// hit checks, AI thinking (every 60th step), units, weapons, pools and effects. The battle has
// a render context on a backend that draws nothing, so that units, projectile and effect
// models are built and moved as in the game.
// Reported: the mean step and the worst step ("worst_us", think steps included), how many
// units are still alive, the projectiles in flight per step, and a fingerprint of the end
// state (battle checksum and every projectile) that must not change with speed work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/MathTable.h"
#include "engine/render/VisualContextDesc.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleChecksum.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MissionData.h"
#include "game/battle/MissionMgr.h"
#include "game/units/Unit.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/BulletMgr.h"
#include "game/weapons/Weapon.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/NullBackend.h"

namespace {

constexpr int32_t kTrainingMission = 10;  // the mission-list entry whose map has the base
constexpr int32_t kSquadsPerSide = 16;
constexpr int32_t kPowerLoader = 0;
constexpr int32_t kRightHand = 1;
constexpr int kWarmUpSteps = 120;
constexpr int kMeasuredSteps = 1200;

// The weapon of each squad slot.
constexpr int32_t kSlotWeapons[kMissionSquadMembers] = {kWeaponAssaultRifle, kWeaponAssaultRifle,
                                                        kWeaponGrenadeLauncher, kWeaponSniperRifle};

// Side 0 stands in two columns of squads west of the base, side 1 east of it, facing each
// other about 460 units apart; squads are eight rows 40 units apart, their members abreast
// 10 units apart (so that no member stands in a mate's line of fire).
MissionMember MakeMember(int32_t side, int32_t squad, int32_t slot, const CBattleMap& map) {
    MissionMember member;
    std::snprintf(member.Name, sizeof member.Name, "Loader %d-%d-%d", side, squad, slot);
    std::memcpy(member.ControllerName, member.Name, sizeof member.Name);
    member.ControllerKind = kControllerAi;
    member.AiNumber = (squad + slot) % 6;
    member.AiSetting = 1;  // attacks the nearest enemy it knows of
    UnitSetup& unit = member.Unit;
    std::memcpy(unit.Name, member.Name, sizeof unit.Name);
    unit.Country = side;
    unit.Type = kPowerLoader;
    unit.Reg = side == 0 ? slot % 2 : 0;
    for (MissionWeaponSlot& weapon : unit.Weapons) weapon = MissionWeaponSlot{0, -1, 0};
    unit.Weapons[kRightHand] = MissionWeaponSlot{0, kSlotWeapons[slot], 0};
    const float column = float(squad / 8) * 40.0f;
    const float x = side == 0 ? 1020.0f - column : 1480.0f + column;
    const float z = 880.0f + float(squad % 8) * 40.0f + float(slot) * 10.0f;
    unit.Position = CVector3(x, map.GetGroundHeight(x, z), z);
    unit.Yaw = side == 0 ? 16384 : 49152;  // east, west
    return member;
}

CMissionData MakeMission(const CBattleMap& map) {
    CMissionData mission;
    mission.SetMissionType(kMissionSingle);
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t s = 0; s < kSquadsPerSide; ++s) {
            MissionSquad squad;
            std::snprintf(squad.Name, sizeof squad.Name, "Squad %d-%d", side, s);
            squad.Country = side;
            squad.Type = 1;  // computer
            for (int32_t slot = 0; slot < kMissionSquadMembers; ++slot) {
                squad.Members[slot] = MakeMember(side, s, slot, map);
            }
            mission.Squads().push_back(squad);
        }
    }
    return mission;
}

class Battle {
public:
    Battle() {
        platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
        InitMathTables();
        gfx::NullBackend::Install();
        m_visual = std::make_unique<CY3DVisualContext>();
        const VisualContextDesc desc = GameVisualContextDesc();
        if (!m_visual->Initialize(&desc)) return;
        m_manager = std::make_unique<CMissionMgr>(m_visual.get(), nullptr, nullptr, ".");
        if (!m_manager->BuildMission(0, kTrainingMission, nullptr) || !m_manager->GetMap()) return;
        m_mission = MakeMission(*m_manager->GetMap());
        m_world = m_manager->StartWithMissionData(&m_mission);
    }
    ~Battle() {
        m_manager.reset();
        m_visual.reset();
        ReleaseMathTables();
        platform::SetProgramFolder({});
    }

    CBattleWorld* World() const { return m_world; }

    int32_t LiveUnits() const {
        int32_t alive = 0;
        for (CUnit* unit = m_world->GetFirstUnit(); unit; unit = static_cast<CUnit*>(unit->GetNext())) {
            alive += unit->IsAlive() ? 1 : 0;
        }
        return alive;
    }

    int32_t FlyingProjectiles() const {
        int32_t flying = 0;
        for (CRefObject* o = m_world->GetBulletMgr()->GetHead(); o; o = o->GetNext()) {
            const auto* pool = static_cast<const CBullet*>(o);
            for (uint32_t i = 0; i < pool->GetEntryCount(); ++i) {
                flying += pool->GetEntry(int32_t(i))->State == kProjectileFlying ? 1 : 0;
            }
        }
        return flying;
    }

    // The battle checksum folded with every projectile entry's state and position.
    uint64_t Fingerprint() const {
        uint64_t h = BattleChecksum::Compute(*m_world);
        auto mix = [&h](const void* bytes, size_t n) {
            const auto* p = static_cast<const unsigned char*>(bytes);
            for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
        };
        for (CRefObject* o = m_world->GetBulletMgr()->GetHead(); o; o = o->GetNext()) {
            const auto* pool = static_cast<const CBullet*>(o);
            for (uint32_t i = 0; i < pool->GetEntryCount(); ++i) {
                const int32_t state = pool->GetEntry(int32_t(i))->State;
                const CVector3& at = pool->GetCurrentPosition(int32_t(i));
                const float xyz[3] = {at.x, at.y, at.z};
                mix(&state, sizeof state);
                mix(xyz, sizeof xyz);
            }
        }
        return h;
    }

private:
    std::unique_ptr<CY3DVisualContext> m_visual;
    std::unique_ptr<CMissionMgr> m_manager;
    CMissionData m_mission;
    CBattleWorld* m_world = nullptr;
};

void BM_BattleStep128(benchmark::State& state) {
    Battle battle;
    CBattleWorld* world = battle.World();
    if (!world || world->GetUnitCount() != kMaxUnits) {
        state.SkipWithError("the 128-unit battle could not be built");
        return;
    }
    for (int i = 0; i < kWarmUpSteps; ++i) world->Update();
    const int32_t aliveBefore = battle.LiveUnits();
    double worst = 0.0;
    int64_t flying = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        world->Update();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        worst = std::max(worst, took.count());
        state.PauseTiming();
        flying += battle.FlyingProjectiles();
        state.ResumeTiming();
    }
    state.counters["worst_us"] = worst * 1e6;
    state.counters["alive_before"] = double(aliveBefore);
    state.counters["alive_after"] = double(battle.LiveUnits());
    state.counters["flying/step"] = benchmark::Counter(double(flying), benchmark::Counter::kAvgIterations);
    state.counters["fingerprint"] = double(battle.Fingerprint() & 0xFFFFFFFFu);
}
BENCHMARK(BM_BattleStep128)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(kMeasuredSteps);

}  // namespace

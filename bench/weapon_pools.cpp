// The memory of the projectile and cartridge pools of the sample weapons, against what the
// pools count for it before they are made (game/weapons/PoolCost.h): for each pool kind of the
// sample game, a pool of `entries` entries on a render context that draws nothing.
// "heap_per_entry" is the live heap the pool took, per entry; "counted_per_entry" what each
// entry is counted at (its record and slots, and what the first entry's objects hold of their
// own). The count must not fall short of the heap by much: the bound it keeps is then a bound
// on memory.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

#include "engine/core/MathTable.h"
#include "engine/render/Model.h"
#include "engine/render/VisualContextDesc.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleWorld.h"
#include "game/weapons/BulletMgr.h"
#include "game/weapons/CartridgeMgr.h"
#include "game/weapons/Effect.h"
#include "game/weapons/ModelBullet.h"
#include "game/weapons/ProveBullet.h"
#include "game/weapons/RifleBullet.h"
#include "game/weapons/RifleCartridge.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/NullBackend.h"

namespace {

size_t LiveHeap() { return mallinfo2().uordblks; }

size_t Own(const CModel* model) { return model ? model->GetInstanceBytes() : 0; }
size_t Own(const CEffect* effect) { return effect ? effect->GetInstanceBytes() : 0; }

// What the pools count an entry at.
size_t Counted(const CBullet* pool) {
    if (const auto* models = dynamic_cast<const CModelBullet*>(pool))
        return CModelBullet::kEntryBytes + Own(models->GetModel(0)) + Own(models->GetTrail(0)) + Own(models->GetImpact(0));
    if (const auto* probes = dynamic_cast<const CProveBullet*>(pool)) return CProveBullet::kEntryBytes + Own(probes->GetModel(0));
    return CRifleBullet::kEntryBytes;
}

class World {
public:
    World() {
        platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
        InitMathTables();
        gfx::NullBackend::Install();
        m_visual = std::make_unique<CY3DVisualContext>();
        const VisualContextDesc desc = GameVisualContextDesc();
        m_visual->Initialize(&desc);
        m_world = std::make_unique<CBattleWorld>(m_visual.get(), nullptr, nullptr, ".");
    }
    ~World() {
        m_world.reset();
        m_visual.reset();
        ReleaseMathTables();
        platform::SetProgramFolder({});
    }
    CBattleWorld& Get() { return *m_world; }

private:
    std::unique_ptr<CY3DVisualContext> m_visual;
    std::unique_ptr<CBattleWorld> m_world;
};

// Bullet type state.range(0), pools of state.range(1) entries.
void BM_ProjectilePool(benchmark::State& state) {
    World world;
    BulletSetup setup;
    setup.Type = int32_t(state.range(0));
    setup.EntryCount = int32_t(state.range(1));
    double heap = 0, counted = 0;
    for (auto _ : state) {
        const size_t before = LiveHeap();
        CBullet* pool = world.Get().GetBulletMgr()->CreateBullet(setup);
        heap = double(LiveHeap() - before) / double(setup.EntryCount);
        counted = pool ? double(Counted(pool)) : 0.0;
        if (pool) pool->Release();
    }
    state.counters["heap_per_entry"] = heap;
    state.counters["counted_per_entry"] = counted;
}
BENCHMARK(BM_ProjectilePool)
    ->ArgsProduct({{kBulletRifle, kBulletCannon, kBulletGrenade, kBulletMissile, kBulletRocket, kBulletProbe}, {1000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Cartridge type state.range(0), pools of state.range(1) entries.
void BM_CartridgePool(benchmark::State& state) {
    World world;
    const CartridgeRequest request{int32_t(state.range(0)), 0, int32_t(state.range(1)), nullptr};
    double heap = 0, counted = 0;
    for (auto _ : state) {
        const size_t before = LiveHeap();
        auto* pool = static_cast<CRifleCartridge*>(world.Get().GetCartridgeMgr()->CreateCartridge(request));
        heap = double(LiveHeap() - before) / double(request.EntryCount);
        counted = pool ? double(CRifleCartridge::kEntryBytes + Own(pool->GetModel(0))) : 0.0;
        if (pool) pool->Release();
    }
    state.counters["heap_per_entry"] = heap;
    state.counters["counted_per_entry"] = counted;
}
BENCHMARK(BM_CartridgePool)->ArgsProduct({{0, 1, 2}, {1000}})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The bullet manager's per-frame hit checks in a full battle: 64 units standing 40 units apart,
// each with three rifles whose pools of 32 bullets are all flying. Without hits the bullets hang
// in the air between the units; with frequent hits every bullet stands in the box of the unit
// next to its shooter and every pool is refilled each frame. Damage is off so that every unit
// stays alive. Reported as microseconds per battle frame (refill and flight included).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/mkdata/ModelSteps.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "engine/render/ModelCache.h"
#include "engine/render/ModelMgr.h"
#include "game/battle/BattleWorld.h"
#include "game/data/BulletData.h"
#include "game/units/StaticUnit.h"
#include "game/units/UnitMgr.h"
#include "game/weapons/BulletMgr.h"
#include "game/weapons/Weapon.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int kUnits = 64;
constexpr int kWeaponsPerUnit = 3;
constexpr int kEntries = 32;
constexpr float kSpacing = 40.0f;

// A standing unit with a 6 x 10 x 6 box model.
class Target : public CMapObjectUnit {
public:
    Target(CModel* model, const CVector3& at) {
        Model = model;
        Position = at;
        SetDurability(1000);
        Model->ResetTransform();
        Model->Move(at.x, at.y, at.z);
        Model->UpdateMatrix(0);
    }
    ~Target() override {
        Model->Release();
        Model = nullptr;
    }
};

CMatrix Placed(const CVector3& at) {
    CMatrix m;
    m.Identity();
    m.Set(4, 1, at.x);
    m.Set(4, 2, at.y);
    m.Set(4, 3, at.z);
    return m;
}

struct Battle {
    explicit Battle(bool hits) {
        platform::SetProgramFolder(folder.Path());
        WriteLists();
        CModelCache image;
        FillModelParts(image, {ModelPart{.name = "Root"}, ModelPart{.name = "Box", .parent = 0, .size = {6, 10, 6}}});
        WriteModelImage(folder.Path() / "Data" / "box.yxf", image);
        world = std::make_unique<CBattleWorld>(nullptr, nullptr, nullptr, ".");
        world->GetBulletMgr()->SetDamageFlag(false);
        ModelDesc desc;
        std::snprintf(desc.name, sizeof desc.name, "Data\\box.yxf");
        for (int i = 0; i < kUnits; ++i) {
            auto* unit = new Target(models.CreateModel(desc), CVector3(100.0f + float(i % 8) * kSpacing, 0.0f,
                                                                       100.0f + float(i / 8) * kSpacing));
            world->GetUnitMgr()->GetUnitList().AddTail(unit);
            units.push_back(unit);
        }
        for (int i = 0; i < kUnits; ++i) {
            // Into the next unit's box, or halfway between the rows in the air.
            const CVector3& next = units[size_t((i + 1) % kUnits)]->GetPosition();
            const CVector3 at = hits ? CVector3(next.x, 5.0f, next.z)
                                     : CVector3(units[size_t(i)]->GetPosition().x, 30.0f,
                                                units[size_t(i)]->GetPosition().z + kSpacing * 0.5f);
            muzzles.push_back(std::make_unique<CFrame>(nullptr, 0));
            muzzles.back()->SetWorldMatrix(Placed(at));
            for (int w = 0; w < kWeaponsPerUnit; ++w) {
                weapons.push_back(std::make_unique<CWeapon>(0, 0));
                weapons.back()->SetOwner(units[size_t(i)]);
                BulletSetup setup;
                setup.EntryCount = kEntries;
                setup.Speed = hits ? 0.01f : 0.0f;
                setup.Range = 1e9f;
                setup.Weapon = weapons.back().get();
                pools.push_back(world->GetBulletMgr()->CreateBullet(setup));
            }
        }
    }
    ~Battle() {
        for (CBullet* pool : pools) pool->Release();
        world.reset();
        platform::SetProgramFolder({});
    }

    void WriteLists() {
        const std::string text = CTempFolder::Read(std::filesystem::path(GM_SAMPLE_DATA_DIR) / "lists" / "弾リスト.txt");
        folder.Write("Data/Bullet/list.txt", platform::Utf8ToCp932(text));
        CBulletData list;
        list.Load("Data\\Bullet\\list.txt");
        list.Save(platform::Utf8ToCp932("Data\\Bullet\\弾リスト.dat").c_str());
    }

    // Every pool full again, one flight step, then the frame's hit checks.
    int Frame() {
        int fired = 0;
        for (size_t p = 0; p < pools.size(); ++p) {
            CFrame* muzzle = muzzles[p / kWeaponsPerUnit].get();
            while (pools[p]->Fire(muzzle, nullptr)) ++fired;
            pools[p]->Update();
        }
        world->GetBulletMgr()->CheckHits();
        return fired;
    }

    CTempFolder folder;
    CModelMgr models{nullptr};
    std::unique_ptr<CBattleWorld> world;
    std::vector<CUnit*> units;
    std::vector<std::unique_ptr<CFrame>> muzzles;
    std::vector<std::unique_ptr<CWeapon>> weapons;
    std::vector<CBullet*> pools;
};

void RunFrames(benchmark::State& state, bool hits) {
    Battle battle(hits);
    battle.Frame();
    int64_t fired = 0;
    for (auto _ : state) {
        fired += battle.Frame();
        benchmark::ClobberMemory();
    }
    state.counters["refired/frame"] = benchmark::Counter(double(fired), benchmark::Counter::kAvgIterations);
}

void BM_BulletHitsNone(benchmark::State& state) { RunFrames(state, false); }
void BM_BulletHitsFrequent(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_BulletHitsNone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletHitsFrequent)->Unit(benchmark::kMicrosecond);

}  // namespace

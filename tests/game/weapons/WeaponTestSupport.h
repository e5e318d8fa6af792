#pragma once
// A program folder with the sample weapon list, the weapon models and their frame-information
// files, a weapon manager on it, and pools that record what the weapons ask of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/mkdata/WeaponSteps.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "game/data/WeaponData.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/Cartridge.h"
#include "game/weapons/Effect.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponMgr.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace weapon_test {

// A projectile pool that takes shots while it has room and records them; as the game's pools,
// it launches nothing without a muzzle.
class FakePool : public CBullet {
public:
    explicit FakePool(int32_t room = 1000) : CBullet(kBulletRifle, nullptr), room(room) {}
    bool Init() override { return true; }
    bool Update() override { return true; }
    bool Draw() override { return true; }
    bool HitTestUnit(CUnit*, uint8_t) override { return false; }
    bool HitTestMap(CBattleMap*) override { return false; }
    bool Fire(CFrame* muzzle, CUnit* target) override {
        calls.push_back({muzzle, target});
        if (muzzle) {
            const CMatrix& m = muzzle->GetWorldMatrix();
            positions.emplace_back(m.Get(4, 1), m.Get(4, 2), m.Get(4, 3));
        }
        if (!muzzle || room <= 0) return false;
        --room;
        ++fired;
        return true;
    }
    struct Call {
        CFrame* muzzle;
        CUnit* target;
    };
    int32_t room;
    int32_t fired = 0;
    std::vector<Call> calls;
    std::vector<CVector3> positions;  // where each muzzle handed over stood
};

// A cartridge pool that records the ports it throws cases from.
class FakeCases : public CCartridge {
public:
    bool Init() override { return true; }
    bool Update() override { return true; }
    bool Draw() override { return true; }
    bool HitTestMap(CBattleMap*) override { return false; }
    bool Emit(CFrame* port) override {
        ports.push_back(port);
        return true;
    }
    std::vector<CFrame*> ports;
};

// A muzzle flash that records the frames it is started on and how often it is stopped.
class FakeFlash : public CEffect {
public:
    void StartAt(const CVector3&) override {}
    void StartAttached(CFrame* frame) override { starts.push_back(frame); }
    void Stop(bool) override { ++stops; }
    void Update() override {}
    int32_t IsActive() const override { return 0; }
    std::vector<CFrame*> starts;
    int32_t stops = 0;
};

// What happened in a run of frames.
struct Timeline {
    std::vector<int> shots;   // 1-based frames in which a round was spent
    std::vector<bool> pulls;  // PullTrigger results of the frames the input was held
};

// Frames 1 to frames as the unit drives its weapon: the trigger pulled while held(f) says the
// fire input is down in frame f, else released, then the weapon's update.
inline Timeline Play(CWeapon* w, int frames, const std::function<bool(int)>& held) {
    Timeline run;
    for (int f = 1; f <= frames; ++f) {
        if (held(f)) {
            run.pulls.push_back(w->PullTrigger());
        } else {
            w->ReleaseTrigger();
        }
        const uint32_t before = w->GetAmmo();
        w->Update();
        if (w->GetAmmo() < before) run.shots.push_back(f);
    }
    return run;
}

inline std::function<bool(int)> Between(int from, int to) {
    return [=](int f) { return f >= from && f <= to; };
}

// The sample weapon list, models and frame files in a temporary program folder.
class WeaponFolder : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFolder(folder.Path());
        const std::string text =
            CTempFolder::Read(std::filesystem::path(GM_SAMPLE_DATA_DIR) / "lists" / "武器リスト.txt");
        folder.Write("Data/Weapon/weapons.txt", platform::Utf8ToCp932(text));
        CWeaponData list;
        ASSERT_TRUE(list.Load("Data\\Weapon\\weapons.txt"));
        ASSERT_TRUE(list.Save(platform::Utf8ToCp932("Data\\Weapon\\武器リスト.dat").c_str()));
        const BuildContext context{GM_SAMPLE_DATA_DIR, folder.Path()};
        for (const BuildStep& step : WeaponBuildSteps()) ASSERT_TRUE(step.run(context)) << step.name;
        WeaponMgrLinks links;
        links.models = &models;
        links.baseDirectory = ".";
        mgr = std::make_unique<WeaponMgr>(links);
    }
    void TearDown() override {
        mgr.reset();
        platform::SetProgramFolder({});
    }

    // A weapon of the player's country from the sample list.
    CWeapon* Make(int32_t type, int32_t reg = 0, bool left = false, float factor = 1.0f) {
        WeaponSetup setup{0, type, reg, uint8_t(left ? 1 : 0), factor};
        return mgr->CreateWeapon(setup);
    }
    const WeaponRecord* Record(int32_t country, int32_t type, int32_t reg) const {
        return mgr->GetWeaponData()->GetData(WeaponKey{country, type, reg});
    }
    // A fresh copy of the right-hand model of the list's first weapon.
    CModel* FirstWeaponModel() {
        ModelDesc desc;
        const int length =
            std::snprintf(desc.name, sizeof desc.name, ".\\Data\\Weapon\\%s", Record(0, 0, 0)->FileRight);
        EXPECT_LT(length, int(sizeof desc.name)) << "the model's path fits the description";
        return models.CreateModel(desc);
    }

    CTempFolder folder;
    CModelMgr models{nullptr};
    std::unique_ptr<WeaponMgr> mgr;
};

}  // namespace weapon_test

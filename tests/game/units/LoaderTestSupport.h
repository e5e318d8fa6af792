#pragma once
// A power loader on a battle map for the tests: the sample loader model and its frame
// information written into a temporary program folder, a flat (or shaped) terrain, weapons
// that record what the loader does to them, and a loader whose inner state the tests read.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/mkdata/LoaderSteps.h"
#include "apps/mkdata/ModelSteps.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "engine/render/ModelCache.h"
#include "engine/render/ModelMgr.h"
#include "game/battle/BattleMap.h"
#include "game/battle/MapData.h"
#include "game/units/PowerLoader.h"
#include "game/weapons/Effect.h"
#include "game/weapons/Weapon.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "tests/game/battle/BattleMapFixture.h"
#include "tests/support/TempFolder.h"

namespace loader_test {

// Where the tests put a loader: open, level ground.
inline const CVector3 kStart(500.0f, 0.0f, 500.0f);

// The loader with its fields open to the tests.
class TestLoader : public CPowerLoader {
public:
    using CPowerLoader::AimPitch;
    using CPowerLoader::AnimEnd;
    using CPowerLoader::AnimStart;
    using CPowerLoader::CannonReady;
    using CPowerLoader::Contacts;
    using CPowerLoader::Control;
    using CPowerLoader::DashCooldown;
    using CPowerLoader::Durability;
    using CPowerLoader::IncomingMissiles;
    using CPowerLoader::LowerLeadIn;
    using CPowerLoader::LowerState;
    using CPowerLoader::MoveDirection;
    using CPowerLoader::OnGround;
    using CPowerLoader::Position;
    using CPowerLoader::SelectedWeapon;
    using CPowerLoader::Side;
    using CPowerLoader::Spec;
    using CPowerLoader::State;
    using CPowerLoader::StepFrames;
    using CPowerLoader::Target;
    using CPowerLoader::UpperLeadIn;
    using CPowerLoader::UpperState;
    using CPowerLoader::VerticalSpeed;
    using CPowerLoader::WalkSpeed;
    using CPowerLoader::BackSpeed;
    using CPowerLoader::Warnings;
    using CPowerLoader::Yaw;
    using CPowerLoader::YawDelta;
    using CPowerLoader::Zoomed;
    using CPowerLoader::ZoomFactor;
    using CPowerLoader::Alive;
    using CPowerLoader::Speed;
    using CPowerLoader::Member;
    using CPowerLoader::Reg;
    using CPowerLoader::GripFrames;

    void Attach(CModel* model, CBattleMap* map) {
        Model = model;
        Map = map;
    }
    void SetKillEffectForTest(CEffect* effect) { KillEffect = effect; }
    void SetPlace(const CVector3& position, int32_t yaw = 0) {
        Position = position;
        Yaw = yaw;
        PlaceModel();
    }
};

// A weapon that records the loader's calls.
class RecordingWeapon : public CWeapon {
public:
    RecordingWeapon(int32_t type, int32_t reg = 0, int32_t magazine = 0, float weight = 0.0f) : CWeapon(type, reg) {
        WeaponParam params;
        params.Magazine = magazine;
        params.Weight = weight;
        params.AttackPower = 100;
        SetData(params);
    }
    bool Update() override { return ++updates > 0; }
    bool PullTrigger() override {
        ++pulls;
        return CWeapon::PullTrigger();
    }
    bool ReleaseTrigger() override {
        ++releases;
        return CWeapon::ReleaseTrigger();
    }
    void SetReady(int32_t ready) override {
        readies.push_back(ready);
        CWeapon::SetReady(ready);
    }

    int updates = 0;
    int pulls = 0;
    int releases = 0;
    std::vector<int32_t> readies;
};

// A program folder with the loader model and a 1024-unit terrain.
class LoaderFixture : public ::testing::Test {
protected:
    static constexpr int32_t kSide = 256;
    static constexpr const char* kModel = "Data\\Unit\\Loader.yxf";
    static constexpr const char* kFrameInfo = "Data\\Unit\\Loader.PRM";

    void SetUp() override {
        platform::SetProgramFolder(folder.Path());
        CModelCache image;
        FillLoaderModel(image);
        ASSERT_TRUE(WriteModelImage(folder.Path() / "Data" / "Unit" / "Loader.yxf", image));
        folder.Write("Data/Unit/Loader.PRM", LoaderFrameInfo());
    }
    void TearDown() override {
        loader.reset();
        map.reset();
        platform::SetProgramFolder({});
    }

    // The terrain: height in units by (x, z) sample; flat at 0 by default.
    void LoadMap(const std::function<uint16_t(int32_t, int32_t)>& height = nullptr) {
        folder.Write("Data/Map/Test/Landscape/Heightmap.raw",
                     HeightImage(kSide, [&](int32_t row, int32_t col) { return height ? height(row, col) : uint16_t(0); }));
        mapData.SetMapFolder("Data\\Map\\Test");
        mapData.Environment().HeightScale = 65536.0f;
        if (mapData.GetSectorCount() == 0) mapData.SetGrid(kSide, kSide);
        map = std::make_unique<CBattleMap>(nullptr, nullptr, "");
        ASSERT_TRUE(map->Load(mapData, false));
    }

    // A loader on the map with the given speeds (units per frame) and turn rate.
    TestLoader& MakeLoader(const CVector3& position, float walk = 0.3f, float back = 0.1f, int32_t turn = 300) {
        if (!map) LoadMap();
        ModelDesc desc;
        std::snprintf(desc.name, sizeof desc.name, "%s", kModel);
        desc.animationChannels = 12;
        loader = std::make_unique<TestLoader>();
        loader->Attach(models.CreateModel(desc), map.get());
        EXPECT_NE(loader->GetModel(), nullptr);
        EXPECT_TRUE(loader->LoadFrameInfo(kFrameInfo));
        loader->Spec.ForwardSpeed = walk;
        loader->Spec.ReverseSpeed = back;
        loader->Spec.BodyTurnSpeed = turn;
        loader->Spec.Gravity = 0.01f;
        loader->Spec.MaxDurability = 1000;
        loader->SetDurability(1000);
        loader->CopySpeedsFromSpec();
        loader->SetPlace(position);
        return *loader;
    }

    // One frame with the control block.
    void Step(const ControlBlock& control) {
        loader->SetControl(&control);
        loader->Update();
    }
    void Steps(const ControlBlock& control, int frames) {
        for (int i = 0; i < frames; ++i) Step(control);
    }

    CTempFolder folder;
    CMapData mapData;
    CModelMgr models{nullptr};
    std::unique_ptr<CBattleMap> map;
    std::unique_ptr<TestLoader> loader;
};

inline ControlBlock Axes(float forward, float strafe, float turn = 0.0f) {
    ControlBlock c;
    c.Forward = forward;
    c.Strafe = strafe;
    c.Turn = turn;
    return c;
}

inline ControlBlock Selecting(int32_t slot, bool fire = false) {
    ControlBlock c;
    if (slot >= 0) c.WeaponSelect[slot] = 1;
    c.Fire = fire ? 1 : 0;
    return c;
}

}  // namespace loader_test

#pragma once
// Vehicles built in the test on a flat map: a box model with two frames (the second serves as
// turret or rotor), the unit values and the control input set directly, and weapons that count
// what their unit does to them.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "game/battle/BattleMap.h"
#include "game/battle/MapData.h"
#include "game/weapons/Weapon.h"
#include "tests/game/units/UnitTestSupport.h"

namespace vehicle_test {

constexpr float kGround = 0.0f;

// A weapon that counts its steps and keeps its trigger and ready state.
class CountingWeapon : public CWeapon {
public:
    CountingWeapon() : CWeapon(16, 0) {}
    bool Update() override { return ++updates > 0; }
    bool PullTrigger() override {
        ++pulls;
        return CWeapon::PullTrigger();
    }
    bool ReleaseTrigger() override {
        ++releases;
        return CWeapon::ReleaseTrigger();
    }
    int updates = 0;
    int pulls = 0;
    int releases = 0;
};

// A vehicle class with its unit values, model and place set by the test.
template <class T>
class Rig : public T {
public:
    Rig(CModelMgr& models, CBattleMap* map, CVector3 at, int32_t yaw = 0) {
        ModelDesc desc;
        std::snprintf(desc.name, sizeof desc.name, "Data\\Unit\\Box.yxf");
        desc.animationChannels = 4;
        this->Model = models.CreateModel(desc);
        this->Map = map;
        this->Position = at;
        this->Yaw = yaw;
        this->Model->ResetTransform();
        this->Model->RotateY(yaw);
        this->Model->Move(at.x, at.y, at.z);
        this->Model->UpdateMatrix(0);
        this->Front = *this->Model->GetFront();
        if (this->Spec.MaxDurability == 0) {
            this->Spec.MaxDurability = 1000;
            this->Spec.Gravity = 0.01f;
        }
        this->SetDurability(this->Spec.MaxDurability);
    }

    UnitSpec& Values() { return this->Spec; }
    // One frame with this input.
    void Step(const ControlBlock& control) {
        this->SetControl(&control);
        this->Update();
    }
    void Steps(const ControlBlock& control, int frames) {
        for (int i = 0; i < frames; ++i) Step(control);
    }
    float GetSpeed() const { return this->Speed; }
    uint8_t Lamp(int i) const { return this->Warnings[i]; }
    uint8_t IsOnGround() const { return this->OnGround; }
    void Arm(int slot, CWeapon* weapon) { this->SetWeapon(slot, weapon); }
    void Select(int32_t slot) { this->SelectedWeapon = slot; }
    void Kill() { this->Damage(this->Durability + 1, nullptr, nullptr); }
    void Raise(float y) { this->Position.y = y; }
    void Identity(int32_t type, int32_t reg) {
        this->Type = type;
        this->Reg = reg;
    }
    // The unit takes over one reference.
    void SetKillEffect(CEffect* effect) { this->KillEffect = effect; }
    CFrame* Frame(int32_t position) const { return this->Model->GetFrame(position); }
};

inline ControlBlock Input(float forward = 0, float turn = 0, float pitch = 0, float strafe = 0) {
    ControlBlock c;
    c.Forward = forward;
    c.Turn = turn;
    c.Pitch = pitch;
    c.Strafe = strafe;
    return c;
}

// A flat 1024-unit map (no walls unless the test adds them) and the box model.
class VehicleTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.WriteUnitList({}, {});
        folder.WriteBoxModel("Box.yxf");
        folder.Write("Data/Map/Test/Landscape/Heightmap.raw", std::string(256 * 256 * 2, '\0'));
        data.SetMapFolder("Data\\Map\\Test");
        ASSERT_TRUE(data.SetGrid(256, 256));
    }
    // Loads the map once the test has put its walls into the data.
    void LoadMap() { ASSERT_TRUE(map.Load(data, false)); }

    template <class T>
    std::unique_ptr<Rig<T>, void (*)(Rig<T>*)> Make(CVector3 at, int32_t yaw = 0, CBattleMap* on = nullptr) {
        return {new Rig<T>(models, on ? on : &map, at, yaw), [](Rig<T>* unit) { unit->Release(); }};
    }

    unit_test::UnitFolder folder;
    CMapData data;
    CBattleMap map;
    CModelMgr models{nullptr};
};

}  // namespace vehicle_test

#pragma once
// Land-vehicle AIs on a hand-built world without a map: the controller comes from the AI
// manager's factory by the unit's type and drives a stand-in tank whose place, heading and
// turret the tests set; hostile units and weapons are stand-ins too.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/render/Frame.h"
#include "game/ai/AiMgr.h"
#include "game/ai/AiTank.h"
#include "game/battle/ControllerSetup.h"
#include "game/units/Tank.h"
#include "tests/game/ai/AiLoaderTestSupport.h"

namespace vehicle_ai_test {

// A tank hull of any unit type that does not move by itself: the tests place it and turn it.
class StandInVehicle : public CTank {
public:
    StandInVehicle(int32_t side, int32_t type) : m_turret(new CFrame(nullptr, 0)) {
        Side = side;
        Type = type;
        Spec.MaxDurability = 100;
        SetDurability(100);
        TurretFrame = m_turret;
        Face(CVector3(0, 0, 1));
        AimTurret(CVector3(0, 0, 1));
    }
    ~StandInVehicle() override {
        TurretFrame = nullptr;
        m_turret->Release();
    }

    bool Update() override { return true; }
    bool SetControl(const ControlBlock* control) override {
        Control = *control;
        ++controls;
        return true;
    }
    bool SetWeapon(int32_t slot, CWeapon* weapon) override {
        Weapons[slot] = weapon;
        return true;
    }

    // Front = f (horizontal, unit length); right is f turned a quarter clockwise seen from above.
    void Face(const CVector3& f) {
        Front = f;
        Right = CVector3(f.z, 0.0f, -f.x);
    }
    // The turret, at the unit's position, points along f (horizontal, unit length).
    void AimTurret(const CVector3& f) {
        CMatrix m;
        m.Identity();
        m.Set(1, 1, f.z), m.Set(1, 3, -f.x);
        m.Set(3, 1, f.x), m.Set(3, 3, f.z);
        m.Set(4, 1, Position.x), m.Set(4, 2, Position.y), m.Set(4, 3, Position.z);
        m_turret->SetWorldMatrix(m);
    }
    void Place(const CVector3& at) { Position = at; }
    void SetRadar(bool on) { RadarOn = on ? 1 : 0; }
    void Arm(int32_t slot, CWeapon* weapon) { Weapons[slot] = weapon; }

    int controls = 0;

private:
    CFrame* m_turret;
};

// A weapon whose state the tests set; its line of fire is clear unless the test blocks it.
class StandInWeapon : public CWeapon {
public:
    StandInWeapon(int32_t type, float range, uint32_t ammo = 10) : CWeapon(type, 0) {
        GetData().Range = range;
        SetAmmo(ammo);
        SetReady(kWeaponRaised);
    }
    bool CheckLineOfFire() override { return lineClear; }
    void SetAim(int32_t mode) { m_aimMode = mode; }
    void SetFiring(bool on) { m_firing = on ? 1 : 0; }

    bool lineClear = true;
};

using ai_test::Order;

constexpr int32_t kVehicleSide = 1;
constexpr int32_t kHostileSide = 0;

class AiVehicleTest : public WorldTest {
protected:
    AiVehicleTest() { squad = AddSquad(1, kVehicleSide); }
    ~AiVehicleTest() override {
        for (CWeapon* weapon : weapons) weapon->Release();
    }

    // A vehicle of the unit type in the squad's slot with the controller the factory gives it.
    CAiBase* AddVehicle(int32_t type, const CVector3& at = CVector3(), int32_t slot = 0, int32_t aiSetting = 0) {
        auto* unit = new StandInVehicle(kVehicleSide, type);
        world.GetUnitMgr()->AddUnit(unit);
        CSquadMember* member = squad->GetMember(slot);
        member->SetUnit(unit);
        unit->SetSquad(squad, member, kVehicleSide);
        unit->Place(at);
        unit->AimTurret(CVector3(0, 0, 1));
        return AttachAi(unit, member, aiSetting);
    }
    // The controller the factory gives the member's unit, attached to the member.
    CAiBase* AttachAi(CUnit* unit, CSquadMember* member, int32_t aiSetting = 0) {
        ControllerSetup setup;
        setup.Kind = kControllerAi;
        setup.Side = kVehicleSide;
        setup.Squad = squad;
        setup.Member = member;
        setup.Unit = unit;
        setup.AiSetting = aiSetting;
        auto* ai = static_cast<CAiBase*>(world.GetAiMgr()->CreateController(setup));
        member->AttachController(ai);
        return ai;
    }
    CAiTankBase* AddTank(const CVector3& at = CVector3(), int32_t aiSetting = 0) {
        return static_cast<CAiTankBase*>(AddVehicle(kUnitTank, at, 0, aiSetting));
    }
    static StandInVehicle* UnitOf(const CAiBase* ai) { return static_cast<StandInVehicle*>(ai->GetUnit()); }

    // A unit of another side (or of the vehicles' side) on the world's list.
    FakeUnit* AddOther(const CVector3& at, int32_t type = kUnitPowerLoader, int32_t side = kHostileSide) {
        auto* unit = new FakeUnit(side, type);
        world.GetUnitMgr()->AddUnit(unit);
        unit->SetPosition(at.x, at.y, at.z);
        return unit;
    }
    // What the vehicle's unit knows about the other unit.
    UnitContact& Contact(const CAiBase* ai, const CUnit* other) {
        return UnitOf(ai)->GetContacts()[world.GetUnitIndex(other)];
    }
    void See(const CAiBase* ai, CUnit* other, float distance, bool attackedBy = false, bool known = false) {
        UnitContact& entry = Contact(ai, other);
        entry.Unit = other;
        entry.Distance = distance;
        entry.Detected = 1;
        entry.AttackedBy = attackedBy ? 1 : 0;
        entry.KnownToSquad = known ? 1 : 0;
    }
    StandInWeapon* Arm(const CAiBase* ai, int32_t slot, int32_t type, float range, uint32_t ammo = 10) {
        auto* weapon = new StandInWeapon(type, range, ammo);
        weapons.push_back(weapon);
        UnitOf(ai)->Arm(slot, weapon);
        return weapon;
    }
    static void Run(CAiBase* ai, int frames) {
        for (int i = 0; i < frames; ++i) ai->Update();
    }
    // The block handed to the unit by the last update.
    static const ControlBlock& Block(const CAiBase* ai) { return UnitOf(ai)->GetControl(); }

    CSquad* squad = nullptr;
    std::vector<CWeapon*> weapons;
};

}  // namespace vehicle_ai_test

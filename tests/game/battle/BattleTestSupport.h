#pragma once
// Small stand-ins for the battle's tests: a unit that records what its controller and squad
// do to it, a controller that records its orders, an AI controller with a settable order
// state, and a world with squads built by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/game/battle/AiHold.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/battle/SquadMgr.h"
#include "game/units/PowerLoader.h"
#include "game/units/UnitMgr.h"
#include "game/weapons/Weapon.h"

// A unit of any type (a power loader when its type is 0) whose state the tests set.
class FakeUnit : public CPowerLoader {
public:
    explicit FakeUnit(int32_t side, int32_t type = kUnitPowerLoader) {
        Side = side;
        Type = type;
        Durability = 100;
        Spec.MaxDurability = 100;
    }

    bool Init() override { return true; }
    bool LoadFrameInfo(const char*) override { return true; }
    bool Update() override {
        ++updates;
        return true;
    }
    bool Draw() override { return true; }
    bool Damage(int32_t, const CVector3*, CBullet*) override { return true; }
    bool CollideMapObjects() override { return false; }
    int32_t SetupViewCamera(CCamera*) override { return 0; }
    int32_t SetupZoomCamera(CCamera*) override { return 0; }
    bool SetWeapon(int32_t slot, CWeapon* weapon) override {
        Weapons[slot] = weapon;
        return true;
    }
    CMatrix* GetAimMatrix() override { return &aim; }
    bool SetControl(const ControlBlock* control) override {
        Control = *control;
        ++controls;
        return true;
    }
    void SetVisible(bool on) override { visible = on; }
    int32_t NextWeapon() override { return nextWeapon; }
    bool SetTarget(CUnit* unit) override {
        PrevTarget = Target;
        Target = unit;
        return true;
    }
    bool ApplyCrewSkill(const float factors[kCrewSkills]) override {
        crewSkills.assign(factors, factors + kCrewSkills);
        return true;
    }

    void SetPosition(float x, float y, float z) { Position = CVector3(x, y, z); }
    void SetRadar(float range, bool on) {
        Spec.RadarRange = range;
        RadarOn = on ? 1 : 0;
    }
    void SetSelected(int32_t slot) { SelectedWeapon = slot; }
    void SetWeaponAt(int32_t slot, CWeapon* weapon) { Weapons[slot] = weapon; }
    void SetZoom(bool on, float factor) {
        Zoomed = on ? 1 : 0;
        ZoomFactor = factor;
    }
    // Entry `index` about `other`: known to the squad at the given distance.
    void Know(int32_t index, CUnit* other, float distance, bool known = true) {
        Contacts[index].Unit = other;
        Contacts[index].Distance = distance;
        Contacts[index].KnownToSquad = known ? 1 : 0;
    }

    int updates = 0;
    int controls = 0;
    bool visible = true;
    int32_t nextWeapon = -1;
    std::vector<float> crewSkills;
    CMatrix aim;
};

// Records every order it receives.
class RecordingController : public CUnitController {
public:
    explicit RecordingController(CBattleWorld* world, int32_t kind = kControllerInert) : CUnitController(world) {
        Kind = kind;
    }
    ~RecordingController() override { ++destroyed; }

    bool Update() override {
        ++updates;
        return true;
    }
    bool HandleOrder(const CMessage& order) override {
        orders.push_back(order);
        return true;
    }

    int updates = 0;
    std::vector<CMessage> orders;
    static inline int destroyed = 0;
};

class FakeAi : public CAiHold {
public:
    explicit FakeAi(CBattleWorld* world) : CAiHold(world) { Kind = kControllerAi; }
    bool Update() override { return true; }
    bool HandleOrder(const CMessage& order) override {
        orders.push_back(order);
        return true;
    }
    void SetOrderState(int32_t state) { OrderState = state; }

    std::vector<CMessage> orders;
};

inline SquadDesc MakeSquadDesc(int32_t type, int32_t country, const char* name = "") {
    SquadDesc desc;
    desc.Type = type;
    desc.Country = country;
    std::strncpy(desc.Name, name, sizeof(desc.Name) - 1);
    return desc;
}

// A world without data files; squads and units are added by the tests.
class WorldTest : public ::testing::Test {
protected:
    WorldTest() : world(nullptr, nullptr, nullptr, "") {}

    CSquad* AddSquad(int32_t type, int32_t country) {
        return world.GetSquadMgr()->CreateSquad(MakeSquadDesc(type, country));
    }
    // A unit on the world's list, held by the member.
    FakeUnit* AddUnit(CSquadMember* member, int32_t side, int32_t type = kUnitPowerLoader) {
        auto* unit = new FakeUnit(side, type);
        world.GetUnitMgr()->AddUnit(unit);
        if (member) {
            member->SetUnit(unit);
        }
        return unit;
    }
    FakeUnit* AddLooseUnit(int32_t side) { return AddUnit(nullptr, side); }

    CBattleWorld world;
};

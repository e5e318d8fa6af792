#pragma once
// The computer drivers of the land vehicles, by unit type: the tank (tanks, tracked carriers,
// anti-aircraft vehicles), the wheeled vehicle (armoured cars, rocket launcher trucks), which
// always engages and fires machine guns too, the truck, which never picks a target or fires,
// and the train, which runs on its own and takes no orders.
#include "game/ai/AiTankBase.h"

class CAiTank : public CAiTankBase {
public:
    static constexpr Traits kTraits{TargetChoice::BySetting, 10.0f, true, false};
    explicit CAiTank(CBattleWorld* world) : CAiTankBase(world, kTraits) {}
};

class CAiWheelVehicle : public CAiTankBase {
public:
    static constexpr Traits kTraits{TargetChoice::AlwaysEngage, 5.0f, true, true};
    explicit CAiWheelVehicle(CBattleWorld* world) : CAiTankBase(world, kTraits) {}
};

class CAiTrack : public CAiTankBase {
public:
    static constexpr Traits kTraits{TargetChoice::None, 5.0f, false, false};
    explicit CAiTrack(CBattleWorld* world) : CAiTankBase(world, kTraits) {}
};

// Does nothing: its block stays zero and is never handed to the unit.
class CAiTrain : public CAiBase {
public:
    explicit CAiTrain(CBattleWorld* world) : CAiBase(world) {}

    bool Update() override { return true; }
    bool HandleOrder(const CMessage&) override { return true; }
    void Think() override {}
    bool SetControl(const ControlBlock*) override { return true; }
    bool UpdateReverseFlag(int32_t, int32_t, int32_t) override { return true; }
    bool HoldStep() override { return true; }
    bool Report(int32_t) override { return true; }

protected:
    void MoveStep() override {}
    void AttackModeStep() override {}
};

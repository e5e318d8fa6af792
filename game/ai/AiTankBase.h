#pragma once
// What the computer drivers of the land vehicles share (tank, wheeled vehicle, truck): the
// orders, a think every 60 frames that may pick a target and keeps the route heading, driving
// that turns on the spot until the goal is straight ahead and then drives straight, and an
// attack that turns the turret onto the target and fires when it is on it. A vehicle that
// answers fire while an order stands takes the attack as a task, which its frame never runs and
// nothing clears: from then on it no longer drives straight. The classes differ only by their Traits.
#include <cstdint>

#include "game/ai/AiBase.h"

class CAiTankBase : public CAiBase {
public:
    // How a class picks its targets in the think step.
    enum class TargetChoice {
        None,        // never picks one
        BySetting,   // aggressive engages the nearest; returns fire with setting 0; passive never
        AlwaysEngage,
    };
    struct Traits {
        TargetChoice choice;
        float routeArrival;      // a route point counts as reached inside this distance
        bool armed;              // aims and fires in the attack step
        bool firesMachineGun;    // fires body machine guns too
    };

    bool HandleOrder(const CMessage& order) override;
    bool UpdateReverseFlag(int32_t, int32_t, int32_t) override { return true; }
    bool HoldStep() override { return true; }
    // Vehicles never speak on the radio.
    bool Report(int32_t) override { return true; }

    const Traits& GetTraits() const { return m_traits; }

    // The decision step, every 60 updates.
    void Think() override;
    // The per-frame steps of the orders and of the attack (the order's, or a task's).
    void MoveStep() override;
    void AttackStep();

protected:
    CAiTankBase(CBattleWorld* world, const Traits& traits) : CAiBase(world), m_traits(traits) {}

    void AttackModeStep() override;
    // The order's step: the task is never run.
    int32_t StepState() const override { return OrderState; }
    // A route order without points restarts the loaded route, and is ignored when none is loaded.
    bool TakeRoute(const CMessage& order) override;

private:
    static constexpr int32_t kEngagedMode = 1;
    static constexpr float kOnCourse = 0.001745f;  // a tenth of a degree
    static constexpr float kFormationArrival = 4.0f;
    static constexpr int32_t kArrivedReply = 13;

    // order 5 (or a task on top of a standing order), the target on the unit, attack mode 1.
    void Engage(CUnit* target, bool asTask);

    void DriveRoute(float dist);
    void TurnStep();
    // The turret frame of the unit, or null.
    const CFrame* TurretFrame() const;

    Traits m_traits;
};

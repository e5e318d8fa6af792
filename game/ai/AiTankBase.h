#pragma once
// What the computer drivers of the land vehicles share (tank, wheeled vehicle, truck): the
// orders, a think every 60 frames that may pick a target and keeps the route heading, driving
// that turns on the spot until the goal is straight ahead and then drives straight, and an
// attack that turns the turret onto the target and fires when it is on it. The classes differ
// only by their Traits.
#include <cstdint>

#include "game/ai/AiBase.h"

class CWeapon;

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

    // Thinks when due, clears the block, runs the step of the order and hands the block to the
    // unit. Always true.
    bool Update() override;
    bool HandleOrder(const CMessage& order) override;
    bool UpdateReverseFlag(int32_t, int32_t, int32_t) override { return true; }
    bool HoldStep() override { return true; }
    // Vehicles never speak on the radio.
    bool Report(int32_t) override { return true; }

    const Traits& GetTraits() const { return m_traits; }

    // The decision step, every 60 updates.
    void Think();
    // The per-frame steps of the orders.
    void MoveStep();
    void AttackStep();

protected:
    CAiTankBase(CBattleWorld* world, const Traits& traits) : CAiBase(world), m_traits(traits) {}

private:
    static constexpr int32_t kEngagedMode = 1;
    static constexpr float kOnCourse = 0.001745f;  // a tenth of a degree
    static constexpr float kTurretOnTarget = 0.01f;
    static constexpr float kFormationArrival = 4.0f;
    static constexpr float kFormationDetourArrival = 2.0f;
    static constexpr float kLinedUp = 0.03f;
    static constexpr float kAlignTurn = 0.5f;
    static constexpr int32_t kArrivedReply = 13;
    static constexpr int32_t kFirstAirType = 14;  // fighter to transport helicopter
    static constexpr int32_t kLastAirType = 19;

    static bool IsAirUnit(const CUnit& unit);

    // order 5 (or a task on top of a standing order), the target on the unit, attack mode 1.
    void Engage(CUnit* target, bool asTask);
    // The hostile that hit this unit first in table order, else the nearest detected one.
    CUnit* FindCandidate() const;
    // The last hostile that the squad knows and that hit this unit.
    CUnit* FindKnownAttacker() const;
    // While driving a route: back to turning when the goal is no longer straight ahead.
    void CheckHeading();

    void DriveStep();
    void DriveRoute(float dist);
    void DriveFormation(float dist);
    void TurnStep();
    void AlignWithLeader();
    void TurnTowardGoal();
    void Drive();

    // The target's contact entry is read by index: false when the target is gone.
    bool TargetAlive() const;
    // Turns the turret toward the target; true when it is on it.
    bool AimTurret();
    // The first loaded weapon that reaches the target, selected; its slot or -1.
    int32_t SelectWeapon();
    bool Fires(const CWeapon& weapon) const;

    Traits m_traits;
};

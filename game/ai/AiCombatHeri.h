#pragma once
// The computer pilot of a combat helicopter: flies in formation with the squad leader, along
// routes at a constant height above the map cells and to an escort place, and attacks in runs
// (full thrust, turn in until the target is dead ahead, missiles, then the machine gun for up
// to 900 frames while flying on). It targets the nearest living enemy its squad knows about and
// flies straight at its goals without steering around anything.
#include <cstdint>

#include "game/ai/AiBase.h"

struct UnitContact;
class CWeapon;

// Attack modes of the helicopter.
enum AiHeriAttackMode : int32_t {
    kHeriCeaseFire = 0,
    kHeriSnipe = 1,
    kHeriRun = 6,
    kHeriHoldA = 9,
    kHeriHoldB = 10,
};

// Fire phases of the attack run.
enum AiHeriFirePhase : int32_t {
    kHeriTurningIn = -1,
    kHeriFiringRun = 1,
};

class CAiCombatHeri : public CAiBase {
public:
    // Task states: a one-point leg flown before the standing order resumes, and an attack laid
    // over a formation or escort order.
    static constexpr int32_t kDetourTask = kAiRoute;
    static constexpr int32_t kAttackTask = kAiAttack;
    static constexpr int32_t kRunFrames = 900;
    static constexpr float kUnmeasured = -0.1f;

    explicit CAiCombatHeri(CBattleWorld* world);

    // Clears the block, measures the flying height once, thinks when due, runs the step of
    // the task (else the order) and hands the block to the unit.
    bool Update() override;
    bool HandleOrder(const CMessage& order) override;
    bool UpdateReverseFlag(int32_t, int32_t, int32_t) override { return true; }
    bool HoldStep() override { return true; }
    bool Report(int32_t) override { return true; }

    int32_t GetFirePhase() const { return FirePhase; }
    int32_t GetBurstCounter() const { return BurstCounter; }
    // The height kept above the map cells; kUnmeasured before the first update.
    float GetAltitudeOffset() const { return AltitudeOffset; }

    // The decision step, every 60 updates: radar on, target choice, heading upkeep.
    bool Think();
    // Formation, route, escort and detour flying.
    bool MoveStep();
    // Goals straight at the place wanted (no obstacle steering).
    bool SetRouteGoal();
    bool SetFormationGoal();
    bool SetEscortGoal();
    // Axis 1 move, 4 turn, 5 side.
    bool SetAxis(int32_t axis, float value);
    // Attack modes 2 to 8 become the attack run.
    bool ResetAttackMode();
    bool CeaseFire();
    // Hover, face the target and shoot.
    bool SnipeStep();
    // The attack run.
    bool AttackStep();

private:
    static constexpr float kFormationSpacing = 8.0f;
    static constexpr float kEscortSpacing = 8.0f;
    static constexpr float kFormationArrival = 2.0f;
    static constexpr float kArrival = 1.0f;
    static constexpr float kCourseTolerance = 0.01745f;       // one degree
    static constexpr float kFineCourseTolerance = 0.001745f;  // a tenth of a degree
    static constexpr float kRouteHeightBand = 1.0f;
    static constexpr float kRunHeightBand = 2.0f;
    static constexpr float kClimb = -0.1f;
    static constexpr float kSink = 0.1f;
    static constexpr float kSnipeWindow = 0.01f;
    static constexpr float kRunAimWindow = 0.02f;
    static constexpr float kRunFireWindow = 0.1f;

    void AttackModeStep();
    // Steps inside MoveStep by phase.
    void FlyStep(float dist);
    void TurnStep(float dist);
    void TurnTowardGoal();
    // The goal reached: the next route point, the loop's start or the end of the route.
    void PassRoutePoint(bool report);
    // Pitch that brings the unit back within one unit of the route height.
    void KeepRouteHeight();
    void FlyToUnit(CUnit* unit);
    void SetGoalAt(const CVector3& place);

    // The cell height under a point; the ground height off the grid.
    float CellHeight(float x, float z) const;
    // The goal's sideways offset in the unit's axes (direction normalised); 0 on the goal.
    float LateralToGoal() const;
    // The nearest live enemy the squad knows (not a map object), or null.
    const UnitContact* FindVisibleEnemy() const;
    // The last live enemy in the table the squad knows that has hit the unit, or null.
    const UnitContact* FindAttacker() const;
    // False (and the attack ended) when the target is gone.
    bool CheckTarget();
    // The unit's entry about its target; null when the target has none.
    const UnitContact* TargetContact() const;
    // Fire flag when the line of fire is clear, else the fallback axis set to +1.
    void Fire(CWeapon* weapon, float& fallback);

    int32_t FirePhase = kHeriTurningIn;
    int32_t BurstCounter = 0;
    float AltitudeOffset = kUnmeasured;
};

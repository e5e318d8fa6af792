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

    bool HandleOrder(const CMessage& order) override;
    bool UpdateReverseFlag(int32_t, int32_t, int32_t) override { return true; }
    bool HoldStep() override { return true; }
    bool Report(int32_t) override { return true; }

    int32_t GetFirePhase() const { return FirePhase; }
    int32_t GetBurstCounter() const { return BurstCounter; }
    // The height kept above the map cells; kUnmeasured before the first update.
    float GetAltitudeOffset() const { return AltitudeOffset; }

    // The decision step, every 60 updates: radar on, target choice, heading upkeep.
    void Think() override;
    // Formation, route, escort and detour flying.
    void MoveStep() override;
    // Axis 1 move, 4 turn, 5 side.
    bool SetAxis(int32_t axis, float value);
    // Attack modes 2 to 8 become the attack run.
    bool ResetAttackMode();
    bool CeaseFire();
    // Hover, face the target and shoot.
    bool SnipeStep();
    // The attack run.
    bool AttackStep();

protected:
    // Clears the block and measures the flying height once.
    void BeginFrame() override;
    // Formation, route (the detour task among them) and escort.
    bool MovesIn(int32_t state) const override;
    void AttackModeStep() override;

private:
    // Goals lie straight at the place wanted, 8 apart: no obstacle steering.
    static constexpr GoalPlacement kStraightGoals{8.0f, 8.0f, false};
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

    // Steps inside MoveStep by phase.
    void FlyStep(float dist);
    void TurnStep(float dist);
    // The goal reached: the next route point, the loop's start or the end of the route.
    void PassRoutePoint(bool report);
    // Pitch that brings the unit back within one unit of the route height.
    void KeepRouteHeight();
    void FlyToUnit(CUnit* unit);

    // The cell height under a point; the ground height off the grid.
    float CellHeight(float x, float z) const;
    // The last live enemy in the table the squad knows that has hit the unit, or null.
    const UnitContact* FindAttacker() const;
    // False (and the attack ended) when the target is gone.
    bool CheckTarget();
    // Fire flag when the line of fire is clear, else the fallback axis set to +1.
    void Fire(CWeapon* weapon, float& fallback);
    // In the firing run: the highest fixed gun or launcher that reaches the target, selected and fired.
    void RunFire(float distance);

    int32_t FirePhase = kHeriTurningIn;
    int32_t BurstCounter = 0;
    float AltitudeOffset = kUnmeasured;
};

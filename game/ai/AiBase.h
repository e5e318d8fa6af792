#pragma once
// Base of the computer-driven controllers: the think cadence, the standing order and the
// temporary task, the route and the next goal, the escorted and targeted units, the control
// block handed to the unit every frame and the steering request through which the controller
// drives around obstacles.
//
// Orders reach HandleOrder on the application thread only: the world queues the calls that
// arrive from network threads and applies them before its next step, so an order never
// interleaves with Update.
#include <cstdint>

#include "engine/core/Vector3.h"
#include "game/battle/ControlBlock.h"
#include "game/battle/SteerRequest.h"
#include "game/battle/UnitController.h"

// The standing order (and task) values shared by every AI class.
enum AiOrderState : int32_t {
    kAiNone = 0,
    kAiFormation = 1,
    kAiRoute = 2,
    kAiHold = 3,
    kAiRetreat = 4,
    kAiAttack = 5,
    kAiEscort = 6,
    kAiDefend = 7,
    kAiRadar = 8,
    kAiJamming = 9,
    kAiSupply = 10,
    kAiScan = 11,
    kAiProbe = 12,
    kAiApproach = 13,
};

// Move phases of the driving controllers.
enum AiMovePhase : int32_t {
    kPhaseEnded = -1,
    kPhaseIdle = 0,
    kPhaseDrive = 1,
    kPhaseTurn = 4,
    kPhaseScanWait = 7,
};

// Control-block axes that ProbeAndSetAxis writes.
enum AiAxis : int32_t {
    kAxisMove = 1,
    kAxisTurn = 4,
    kAxisSide = 5,
};

class CAiBase : public CUnitController {
public:
    static constexpr uint32_t kThinkInterval = 60;

    // Copies the block and hands it to the unit at once.
    virtual bool SetControl(const ControlBlock* control);
    virtual ControlBlock* GetControl() { return &Control; }
    virtual bool UpdateReverseFlag(int32_t, int32_t, int32_t) = 0;
    // The per-frame step of the hold state.
    virtual bool HoldStep() = 0;
    // A radio reply by index; only the power loader says anything.
    virtual bool Report(int32_t reply) = 0;
    // The unit leaves the battle: every reference the controller keeps to it is dropped.
    virtual void ForgetUnit(const CUnit* unit);

    // The standing order being carried out.
    int32_t GetOrderState() const { return OrderState; }
    int32_t GetTaskState() const { return TaskState; }
    // The task when one is set, else the standing order.
    int32_t GetActiveState() const { return TaskState != kAiNone ? TaskState : OrderState; }
    int32_t GetAttackMode() const { return AttackMode; }
    int32_t GetWeaponPreference() const { return WeaponPreference; }
    int32_t GetAiSetting() const { return AiSetting; }
    void SetAiSetting(int32_t setting) { AiSetting = setting; }
    int32_t GetMovePhase() const { return MovePhase; }
    int32_t GetRouteCount() const { return RouteCount; }
    int32_t GetRouteIndex() const { return RouteIndex; }
    const CVector3& GetRoutePoint(int32_t index) const;
    bool IsLooping() const { return LoopFlag != 0; }
    const CVector3& GetGoal() const { return Goal; }
    bool IsOnDetour() const { return DetourFlag != 0; }
    CUnit* GetEscortedUnit() const { return EscortedUnit; }
    CUnit* GetTargetUnit() const { return TargetUnit; }
    uint32_t GetThinkCounter() const { return ThinkCounter; }

    // Goal operations: each places the goal through the map's obstacle steering and sets the
    // detour flag when the steering chose a point other than the destination. Always true.
    // The goal toward route point [route index].
    bool SetRouteGoal();
    // The member's place in the formation around the squad leader; the leader's position
    // becomes route point 0.
    bool SetFormationGoal();
    // The member's corner of the square around the escorted unit.
    bool SetEscortGoal();
    // Writes value into the axis only when a point one cell away in the direction it drives
    // (the own position for the turn axis) lies on the map grid; otherwise writes 0 and
    // answers false.
    bool ProbeAndSetAxis(int32_t axis, float value);

protected:
    // Hands this frame's control block to the unit, if there is one.
    void HandControlToUnit();
    explicit CAiBase(CBattleWorld* world) : CUnitController(world) {}

    // Adds one to the think counter; true (and the counter back to 0) when a think is due.
    bool CountThink();
    // Loads the route of a route order: count p (p <= 5) or p - 5 looping (p > 5), at most
    // five points; index 0. False (nothing changed) for a count of 0.
    bool LoadRoute(const CMessage& order);
    // Loads the order's route; an order without points restarts the loaded route. False when
    // there is no route to drive: the order is then ignored.
    bool TakeRoute(const CMessage& order);
    // Takes the order's route and sets out along it from its first goal.
    void StartRoute(const CMessage& order);
    // A route of one point, not looping.
    void SetSinglePointRoute(const CVector3& point);
    // Clears the obstacle walk of the steering request.
    void ClearSteering();
    // The horizontal distance from the unit to the goal.
    float GoalDistance() const;
    // The unit of squad member 0, or null.
    CUnit* GetLeaderUnit() const;
    // The member's slot 0-3 (0 without a member).
    int32_t GetSlotIndex() const;

    uint32_t ThinkCounter = 0;
    uint32_t ThinkInterval = kThinkInterval;
    int32_t OrderState = kAiNone;
    int32_t TaskState = kAiNone;
    int32_t AttackMode = 0;
    int32_t WeaponPreference = 0;
    int32_t AiSetting = 0;
    int32_t MovePhase = kPhaseIdle;
    int32_t RouteCount = 0;
    int32_t RouteIndex = 0;
    CVector3 RoutePoints[kRoutePoints];
    int32_t LoopFlag = 0;
    CVector3 Goal;
    uint8_t DetourFlag = 0;
    CUnit* EscortedUnit = nullptr;
    CUnit* TargetUnit = nullptr;
    ControlBlock Control;
    SteerRequest MoveRequest;
    float LastLateral = 0.0f;
    int32_t TurningFlag = 0;

private:
    // Steers from the unit toward destination and stores the goal and the detour flag.
    void PlaceGoal(const CVector3& destination);
    // The destination itself when its cell is free, else the fallback, else the own position.
    CVector3 FreePlace(const CVector3& destination, const CVector3& fallback) const;
};

#pragma once
// Base of the computer-driven controllers: the frame (think cadence, the step of the active
// state, the hand-over of the control block), the standing order and the temporary task, the
// route and the next goal, the escorted and targeted units, the steering request through which
// the controller drives around obstacles, and the steps the classes share: route advance,
// turning toward the goal, the heading check, driving onto a formation or escort place, contact
// queries and the turret gunner's attack.
//
// Orders reach HandleOrder on the application thread only: the world queues the calls that
// arrive from network threads and applies them before its next step, so an order never
// interleaves with Update.
#include <cstdint>

#include <span>

#include "engine/core/Vector3.h"
#include "game/ai/AiTurret.h"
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

class CFrame;
class CWeapon;
struct UnitContact;

// A round that flies straight on from the muzzle: where it leaves, its direction (unit length),
// how far it flies, how far it flies in a frame, and how far the shooter moves in a frame.
struct StraightFlight {
    CVector3 from;
    CVector3 along;
    float range = 0.0f;
    float velocity = 1.0f;
    float shooterSpeed = 0.0f;
};

// A squad mate as such a round may meet it: the eight corners of its box (in the order of
// BoxVolume) and the furthest it moves in a frame.
struct MateBox {
    CVector3 corners[8];
    float speed = 0.0f;
};

// Whether a round could meet the mate: some point of the line of fire, from the muzzle to the end
// of the range, passes nearer the mate's box than the room kept there. The room grows from the
// muzzle on: the steps the mate and the shooter may take before the round leaves, the mate's moves
// while the round flies there, and the turn the shooter may make before the shot. A box beyond the
// range by more than the mate can close while the round flies is clear. A range, however long (a damaged
// weapon list's may be endless), is searched only as far as the line can still come within the room.
bool MateNearLineOfFire(const StraightFlight& flight, const MateBox& mate);

// The furthest the unit moves in a frame: a loader's own walk or back-off, as its crew and its load
// make them, or its sideways dash where a person drives it; any other unit its listed speed.
float UnitTopSpeed(const CUnit& unit, bool personDrives);

class CAiBase : public CUnitController {
public:
    static constexpr uint32_t kThinkInterval = 60;

    // The frame: BeginFrame, the think when due, the step of the active state (hold, attack, or
    // the move step in the states the class drives in) and the hand-over of the block. True.
    bool Update() override;
    // The decision step, every 60 updates.
    virtual void Think() = 0;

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
    // How a class places its goals: the spacing of the formation and escort places, and whether
    // goals go through the map's obstacle steering (and formation and escort places avoid
    // blocked cells) or lie straight at the place wanted.
    struct GoalPlacement {
        float formationSpacing;
        float escortSpacing;
        bool steers;
    };
    static constexpr GoalPlacement kSteeredGoals{12.0f, 16.0f, true};

    // The stations a unit drives onto and then holds.
    enum class Station { Formation, Escort };

    explicit CAiBase(CBattleWorld* world, const GoalPlacement& placement = kSteeredGoals)
        : CUnitController(world), m_placement(placement) {}

    // Hands this frame's control block to the unit, if there is one.
    void HandControlToUnit();

    // ---- The frame's hooks
    // Before the think: clears the whole block.
    virtual void BeginFrame();
    // The state whose step runs this frame: a task while there is one, else the order.
    virtual int32_t StepState() const { return GetActiveState(); }
    // The states whose per-frame step is the move step: formation and route.
    virtual bool MovesIn(int32_t state) const;
    virtual void MoveStep() = 0;
    // The attack of the current attack mode.
    virtual void AttackModeStep() = 0;

    // ---- Orders and tasks
    // order := state, task := 0.
    void SetOrder(int32_t state);
    // The order when none stands, else a task on top of it.
    void SetOrderOrTask(int32_t state);
    // The state that holds `state` (the task when it does, else the order) becomes 0.
    void EndState(int32_t state);

    // Adds one to the think counter; true (and the counter back to 0) when a think is due.
    bool CountThink();
    // The points of a route order: p (p <= 5) or p - 5 (p > 5), at most five; none for p <= 0.
    static int32_t RouteCountOf(const CMessage& order);
    // Loads the route of a route order: RouteCountOf points, looping for p > 5; index 0. An order
    // without points leaves no point to pass: the unit makes for point 0 as it stands, and the
    // route ends there.
    void LoadRoute(const CMessage& order);
    // Takes the order's route; false when the order is ignored.
    virtual bool TakeRoute(const CMessage& order);
    // Takes the order's route and sets out along it from its first goal.
    void StartRoute(const CMessage& order);
    // The orders the gunners' classes take alike: the route, an attack on the order's unit (now
    // the unit's target; the attack mode waits for a think step), and the standing orders that
    // only set OrderState (stop, retreat, escort, defend, radar, jamming, supply). Any other
    // order is left alone.
    void TakeCommonOrder(const CMessage& order);
    // A route of one point, not looping.
    void SetSinglePointRoute(const CVector3& point);
    // A task is about to take the route table (a scan, a probe, an approach) while a route order
    // stands: the standing route is kept for when the task ends.
    void LendRouteToTask();
    // When no task is left, the kept route is put back under a standing route order (the unit
    // turns toward its point again); an order that replaced the route drops it.
    void ReturnLentRoute();
    // The kept route is no longer the standing one.
    void DropLentRoute() { m_lentRoute.held = false; }
    // At the goal: a route point advances the route index (true); a steering point on the way to
    // it does not (false). The steering's walk is cleared.
    bool PassGoal();
    // At the goal of a route: PassGoal, and the world hears of a route point passed when
    // `report`. Then the next goal (the next point, or the same one after a steering point, or
    // the first again on a looping route) with the move phase turning; false when the route is
    // done, which the caller ends.
    bool AdvanceRoute(bool report);
    // Clears the obstacle walk of the steering request.
    void ClearSteering();
    // The horizontal distance from the unit to the goal.
    float GoalDistance() const;
    // The unit of squad member 0, or null.
    CUnit* GetLeaderUnit() const;
    // The member's slot 0-3 (0 without a member).
    int32_t GetSlotIndex() const;

    // ---- Driving
    // ProbeAndSetAxis(move, 1.0) and no turn.
    void Drive();
    // How the direction to the goal is taken: across the ground, or in space (the goal lies on
    // height 0, so a unit above or below it sees it nearer straight ahead).
    enum class GoalBearing { OnGround, InSpace };
    // Turns on the spot toward the goal (full rate, toward the side it lies on) until it lies
    // ahead within a tenth of a degree, or the turn has swept past it since the last frame: then
    // the move phase becomes driving and the answer is true (the caller drives in this frame).
    // On the goal itself there is nothing to turn to: driving, and false.
    bool TurnTowardGoal(GoalBearing bearing = GoalBearing::OnGround);
    // The sideways component of the horizontal direction to the goal (0 on the goal).
    float LateralToGoal() const;
    // Back to turning when the goal has drifted out of the window +-tolerance ahead.
    void CheckHeading(float tolerance);
    // Driving onto the formation place: within 4.0 of the place the unit stops and turns (to
    // line up with the leader); on a detour the place is planned again within 2.0 of the
    // steering point.
    void DriveFormation(float dist);
    // Inside the station's arrival distance: at the place itself the steering is cleared and
    // the unit turns; on a detour the place is planned again once within detourArrival, else
    // the unit drives on.
    void ArriveAtStation(Station station, float dist, float detourArrival);
    // At the formation place: turns (at half rate) until facing like the leader.
    void AlignWithLeader();

    // ---- Contacts and the attack
    std::span<const UnitContact> Contacts() const;
    // The unit's entry about its target (at the target's index in the world's list); null
    // without unit or target, or when the target is not on the list.
    const UnitContact* TargetContact() const;
    // A blocked map cell lies on the grid line from the unit to the target.
    bool IsLineBlocked(const CUnit* target) const;
    // The attack is over: the controller is left without an order (the target and the attack
    // mode stay).
    void EndAttack();
    // One frame of a turret gunner's attack (the land vehicles, the gun battery): holds fire on a
    // ground target behind a blocked grid line, switches the radar on, turns the turret onto the
    // target and fires the first loaded weapon that reaches it, when it is one the gunner fires
    // and it is ready. The attack ends when its target is gone; behind a blocked line it waits.
    void GunnerAttackStep(const CFrame* turret, bool firesMachineGun, ReachTest reach);
    // Whether the weapon may fire without its rounds meeting a squad mate: its own line-of-fire
    // check passes, and, for rounds that fly straight on (rifle, cannon, rocket), no living mate's
    // box is near the line of fire (MateNearLineOfFire).
    bool LineOfFireClear(CWeapon& weapon) const;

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
    // Steers from the unit toward destination (or, without steering, takes it as it is) and
    // stores the goal and the detour flag.
    void PlaceGoal(const CVector3& destination);
    // The destination itself when its cell is free, else the fallback, else the own position;
    // the destination itself when goals are not steered.
    CVector3 FreePlace(const CVector3& destination, const CVector3& fallback) const;

    // The standing route while a task borrows the route table.
    struct LentRoute {
        bool held = false;
        int32_t count = 0;
        int32_t index = 0;
        int32_t loop = 0;
        CVector3 points[kRoutePoints];
    };

    GoalPlacement m_placement;
    LentRoute m_lentRoute;
};

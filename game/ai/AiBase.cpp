/*
 * Steers one unit for the AI: each frame starts from a cleared control block, thinks at intervals,
 * steps the state in force and hands the block to the unit. Orders and the tasks laid over them
 * choose that state. Route, formation and escort goals all pass through PlaceGoal, which may put a
 * steering point in place of the destination and mark it as a detour. Movement then alternates
 * between turning toward the goal and driving to it. The gunner's attack step comes last, with the
 * test that holds fire while a squad mate is near the line of fire.
 */
#include "game/ai/AiBase.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/core/MathTable.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "game/ai/AiContacts.h"
#include "game/ai/HoldWatch.h"
#include "game/ai/AiTurret.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/units/PowerLoader.h"
#include "game/units/Unit.h"
#include "game/units/VectorOps.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/Weapon.h"

namespace {

constexpr float kProbeDistance = 4.0f;  // one map cell
// A route order's Param up to 5 is the number of points; above 5 the route loops and has Param - 5
// points, so 8 means three points driven round and round.
constexpr int32_t kLoopingRouteBase = 5;
constexpr float kOnCourse = 0.001745f;  // a tenth of a degree
constexpr float kFormationArrival = 4.0f;
constexpr float kFormationDetourArrival = 2.0f;
// Limit on the dot product of two axes; for unit vectors this is about 1.7 degrees.
constexpr float kLinedUp = 0.03f;
constexpr float kAlignTurn = 0.5f;
// How far, per unit of distance, a line of fire swings with one frame's turn at full rate.
constexpr float kAimSlack = 0.0125f;
// Golden-section steps along the line of fire: its nearest approach to a mate is found to within
// a thousandth of a unit over a range of 1,200.
constexpr int32_t kApproachSteps = 32;

CVector3 Minus(const CVector3& a, const CVector3& b) { return CVector3(a.x - b.x, a.y - b.y, a.z - b.z); }

// How far the point lies outside the box (0 inside), along the box's three edges from corner 0.
float DistanceToBox(const CVector3& point, const CVector3 (&corners)[8]) {
    // Corners 1, 2 and 4 are the neighbours of corner 0, so a rotated box works as well as an
    // upright one. On an edge 10 long, a point 13 along it is 3 beyond, and one at -2 is 2 beyond.
    // An edge of zero length has no direction and adds nothing.
    const CVector3 offset = Minus(point, corners[0]);
    float outside = 0.0f;
    for (const int32_t corner : {1, 2, 4}) {
        const CVector3 edge = Minus(corners[corner], corners[0]);
        const float length = edge.Length();
        const float along = length > 0.0f ? offset.Dot(edge) / length : 0.0f;
        const float beyond = along < 0.0f ? -along : along > length ? along - length : 0.0f;
        outside += beyond * beyond;
    }
    return std::sqrt(outside);
}

// How far the box's furthest corner lies from the point.
float FarthestCorner(const CVector3& point, const CVector3 (&corners)[8]) {
    float farthest = 0.0f;
    for (const CVector3& corner : corners) farthest = std::max(farthest, Minus(corner, point).Length());
    return farthest;
}

// Rounds that fly on along the muzzle's line: guided missiles turn onto their target, grenades
// fall in an arc, and probes are no weapons.
bool FliesStraight(int32_t bulletType) {
    return bulletType == kBulletRifle || bulletType == kBulletCannon || bulletType == kBulletRocket;
}

// A unit driven by a person: a loader it drives may dash (the computer never dashes).
bool PersonDrives(const CSquadMember& member) {
    const CUnitController* controller = member.GetController();
    const int32_t kind = controller ? controller->GetKind() : kControllerInert;
    return kind == kControllerPlayer || kind == kControllerRemote;
}

// One watcher serves all units. It is not owned here and must outlive its registration; null turns
// reporting off.
IHoldWatcher* g_holdWatcher = nullptr;

}  // namespace

void SetHoldWatcher(IHoldWatcher* watcher) { g_holdWatcher = watcher; }

void ReportMateHold(const CUnit* gunner) {
    if (g_holdWatcher) g_holdWatcher->OnMateHold(gunner);
}

// ---- The frame

bool CAiBase::Update() {
    BeginFrame();
    if (CountThink()) {
        Think();
    }
    // Comes after Think, so that a task ended there has given the route back before this frame's
    // state is stepped.
    ReturnLentRoute();
    const int32_t state = StepState();
    if (state == kAiHold) {
        HoldStep();
    } else if (state == kAiAttack) {
        AttackModeStep();
    } else if (MovesIn(state)) {
        MoveStep();
    }
    // Runs in every state: where no step above applies, the unit still receives this frame's block
    // instead of keeping last frame's inputs.
    HandControlToUnit();
    return true;
}

void CAiBase::BeginFrame() { Control = ControlBlock{}; }

bool CAiBase::MovesIn(int32_t state) const { return state == kAiFormation || state == kAiRoute; }

// ---- Orders and tasks

void CAiBase::SetOrder(int32_t state) {
    // A new order replaces everything: the running task ends, and the route saved for the old
    // order is dropped instead of being returned later.
    OrderState = state;
    TaskState = kAiNone;
    DropLentRoute();
}

// With no order in force the state becomes the order; otherwise it runs as a task on top, and the
// order stays to be resumed when the task ends.
void CAiBase::SetOrderOrTask(int32_t state) {
    if (OrderState == kAiNone) {
        SetOrder(state);
    } else {
        TaskState = state;
    }
}

void CAiBase::EndState(int32_t state) {
    // The task is ended first if it matches. Any other state clears the order, whichever order
    // that is.
    if (TaskState == state) {
        TaskState = kAiNone;
    } else {
        OrderState = kAiNone;
    }
}

const CVector3& CAiBase::GetRoutePoint(int32_t index) const {
    // An index outside the array yields a shared default point, so callers need no check of their
    // own. The test is against the array size, not RouteCount.
    static const CVector3 none;
    return index >= 0 && index < kRoutePoints ? RoutePoints[index] : none;
}

// Both pointers are unowned and must be cleared before the unit goes away. They are tested
// separately because one unit may be escorted and targeted at once.
void CAiBase::ForgetUnit(const CUnit* unit) {
    if (EscortedUnit == unit) {
        EscortedUnit = nullptr;
    }
    if (TargetUnit == unit) {
        TargetUnit = nullptr;
    }
}

bool CAiBase::CountThink() {
    // With an interval of 3 and the counter at 0, two calls return false and the third returns
    // true and starts over. An interval of 1 or less thinks every frame.
    ++ThinkCounter;
    if (ThinkCounter < ThinkInterval) {
        return false;
    }
    ThinkCounter = 0;
    return true;
}

int32_t CAiBase::RouteCountOf(const CMessage& order) {
    const int32_t p = order.Param;
    // The clamp keeps LoadRoute inside RoutePoints; a negative Param gives an empty route.
    return std::clamp(p > kLoopingRouteBase ? p - kLoopingRouteBase : p, 0, int32_t(kRoutePoints));
}

void CAiBase::LoadRoute(const CMessage& order) {
    RouteCount = RouteCountOf(order);
    LoopFlag = order.Param > kLoopingRouteBase ? 1 : 0;
    for (int32_t i = 0; i < RouteCount; ++i) {
        RoutePoints[i] = order.Route[i].Position;
    }
    RouteIndex = 0;
}

void CAiBase::SetSinglePointRoute(const CVector3& point) {
    RoutePoints[0] = point;
    RouteCount = 1;
    LoopFlag = 0;
    RouteIndex = 0;
}

void CAiBase::LendRouteToTask() {
    // Only a task running over a route order borrows the route. The held test keeps a second task
    // from saving the first task's points over those of the order.
    if (TaskState == kAiNone || OrderState != kAiRoute || m_lentRoute.held) {
        return;
    }
    m_lentRoute.held = true;
    m_lentRoute.count = RouteCount;
    m_lentRoute.index = RouteIndex;
    m_lentRoute.loop = LoopFlag;
    std::copy(std::begin(RoutePoints), std::end(RoutePoints), std::begin(m_lentRoute.points));
}

void CAiBase::ReturnLentRoute() {
    if (!m_lentRoute.held || TaskState != kAiNone) {
        return;
    }
    // The loan ends here even if the order is no longer a route; the saved points are then simply
    // abandoned.
    m_lentRoute.held = false;
    if (OrderState != kAiRoute) {
        return;
    }
    RouteCount = m_lentRoute.count;
    RouteIndex = m_lentRoute.index;
    LoopFlag = m_lentRoute.loop;
    std::copy(std::begin(m_lentRoute.points), std::end(m_lentRoute.points), std::begin(RoutePoints));
    // The steering memory belongs to the task's goal. The unit has also moved meanwhile, so the
    // goal is worked out afresh from where it stands, and it turns before it drives.
    ClearSteering();
    SetRouteGoal();
    MovePhase = kPhaseTurn;
}

bool CAiBase::PassGoal() {
    if (DetourFlag) {
        return false;  // a steering point on the way: the route point is still ahead
    }
    ++RouteIndex;
    ClearSteering();
    return true;
}

// Reaching a detour point leaves RouteIndex alone and aims at the same route point again. On a
// three-point route, passing index 2 makes it 3: a looping route goes back to 0, any other returns
// false with goal and phase unchanged.
bool CAiBase::AdvanceRoute(bool report) {
    if (PassGoal() && report) {
        World->OnWaypointReached(Member);
    }
    if (RouteIndex < RouteCount || DetourFlag) {
        SetRouteGoal();
    } else if (LoopFlag) {
        RouteIndex = 0;
        SetRouteGoal();
    } else {
        return false;
    }
    MovePhase = kPhaseTurn;
    return true;
}

void CAiBase::ClearSteering() {
    MoveRequest.Obstacle = nullptr;
    MoveRequest.Corner = nullptr;
    MoveRequest.Direction = 0;
}

float CAiBase::GoalDistance() const {
    // Without a unit the distance is 0, which reads as having arrived. Height is left out, since
    // PlaceGoal puts goals at height 0.
    if (!Unit) {
        return 0.0f;
    }
    const CVector3& p = Unit->GetPosition();
    const float dx = Goal.x - p.x;
    const float dz = Goal.z - p.z;
    return FastSqrt(dx * dx + dz * dz);
}

CUnit* CAiBase::GetLeaderUnit() const {
    if (!Squad) {
        return nullptr;
    }
    const CSquadMember* leader = Squad->GetMember(0);
    return leader ? leader->GetUnit() : nullptr;
}

int32_t CAiBase::GetSlotIndex() const { return Member ? Member->GetSlot() : 0; }

// ---- Goals

void CAiBase::PlaceGoal(const CVector3& destination) {
    if (!m_placement.steers) {
        Goal = CVector3(destination.x, 0.0f, destination.z);
        DetourFlag = 0;
        return;
    }
    // Target starts out as the destination, so without a map, or with nothing in the way, it comes
    // back unchanged.
    MoveRequest.Position = Unit->GetPosition();
    MoveRequest.Goal = destination;
    MoveRequest.Target = destination;
    if (const CBattleMap* map = World->GetMap()) {
        map->SteerAroundObstacles(&MoveRequest);
    }
    Goal = CVector3(MoveRequest.Target.x, 0.0f, MoveRequest.Target.z);
    // Exact comparison is right here: an unsteered Target is a copy of the destination, not a
    // recomputed value.
    if (Goal.x == destination.x && Goal.z == destination.z) {
        DetourFlag = 0;
        MoveRequest.Obstacle = nullptr;
        MoveRequest.Corner = nullptr;
    } else {
        DetourFlag = 1;
    }
}

CVector3 CAiBase::FreePlace(const CVector3& destination, const CVector3& fallback) const {
    const CBattleMap* map = World->GetMap();
    // Tried in order: the wanted place, the fallback (the leader's or escorted unit's position),
    // then the unit's own position, which makes it stay. Without steering or a map the wanted
    // place is taken unchecked.
    if (!m_placement.steers || !map || !map->IsBlocked(destination.x, destination.z)) {
        return destination;
    }
    if (!map->IsBlocked(fallback.x, fallback.z)) {
        return fallback;
    }
    return Unit->GetPosition();
}

bool CAiBase::SetRouteGoal() {
    if (Unit) {
        PlaceGoal(GetRoutePoint(RouteIndex));
    }
    return true;
}

bool CAiBase::SetFormationGoal() {
    if (!Unit) {
        return true;
    }
    const CVector3 own = Unit->GetPosition();
    const CUnit* leader = GetLeaderUnit();
    if (!leader) {
        PlaceGoal(own);  // no leader to keep station on: stay
        return true;
    }
    const CVector3 l = leader->GetPosition();
    const CVector3 r = Times(leader->GetRight(), m_placement.formationSpacing);
    const CVector3 f = Times(leader->GetFront(), m_placement.formationSpacing);
    // This overwrites the first route point, one reason an order's route must be lent out before a
    // task uses formation.
    RoutePoints[0] = l;
    CVector3 place;
    // With the leader at the origin facing +z, right being +x and a spacing of 10, slot 1 stands
    // at (10, 0), slot 2 at (-10, -10) and slot 3 at (20, -10) in x and z. Any other slot stays
    // where it is.
    switch (GetSlotIndex()) {
        case 1: place = Plus(l, r); break;
        case 2: place = Minus(Minus(l, r), f); break;
        case 3: place = Minus(Plus(l, Times(r, 2.0f)), f); break;
        default: place = own; break;
    }
    PlaceGoal(FreePlace(place, l));
    return true;
}

bool CAiBase::SetEscortGoal() {
    if (!Unit) {
        return true;
    }
    if (!EscortedUnit) {
        PlaceGoal(Unit->GetPosition());
        return true;
    }
    const CVector3 e = EscortedUnit->GetPosition();
    const CVector3 r = Times(EscortedUnit->GetRight(), m_placement.escortSpacing);
    const CVector3 f = Times(EscortedUnit->GetFront(), m_placement.escortSpacing);
    CVector3 place;
    // The four slots form a square around the escorted unit: front left, front right, rear left,
    // rear right.
    switch (GetSlotIndex()) {
        case 0: place = Plus(Minus(e, r), f); break;
        case 1: place = Plus(Plus(e, r), f); break;
        case 2: place = Minus(Minus(e, r), f); break;
        default: place = Minus(Plus(e, r), f); break;
    }
    PlaceGoal(FreePlace(place, e));
    return true;
}

// ---- Axes

bool CAiBase::ProbeAndSetAxis(int32_t axis, float value) {
    float* target = axis == kAxisMove ? &Control.Forward
                  : axis == kAxisTurn ? &Control.Turn
                  : axis == kAxisSide ? &Control.Strafe
                                      : nullptr;
    if (!target || !Unit) {
        return false;
    }
    CVector3 probe = Unit->GetPosition();
    if (axis != kAxisTurn) {
        const CVector3& v = axis == kAxisMove ? Unit->GetFront() : Unit->GetRight();
        // Only the sign of value counts for the probe: 0.5 looks as far ahead as 1. A turn probes
        // the unit's own position, as it does not leave it.
        probe = Plus(probe, Times(v, value > 0.0f ? kProbeDistance : -kProbeDistance));
    }
    // Without a map the ground is an endless plane: every probe finds ground.
    const CBattleMap* map = World->GetMap();
    MapCell cell;
    // No cell there means the step would leave the map, so the axis is zeroed rather than left at
    // an earlier value.
    if (map && !map->GetCell(probe.x, probe.z, &cell)) {
        *target = 0.0f;
        return false;
    }
    *target = value;
    return true;
}

bool CAiBase::SetControl(const ControlBlock* control) {
    Control = *control;
    HandControlToUnit();
    return true;
}

void CAiBase::HandControlToUnit() {
    if (Unit) {
        Unit->SetControl(&Control);
    }
}

bool CAiBase::TakeRoute(const CMessage& order) {
    LoadRoute(order);
    return true;
}

// Param means different things by code: a coded point count for a route, a unit number for an
// attack. Codes not listed change nothing.
void CAiBase::TakeCommonOrder(const CMessage& order) {
    switch (order.Code) {
        case kMsgRoute: StartRoute(order); break;
        case kMsgStop: OrderState = kAiHold; break;
        case kMsgRetreat: OrderState = kAiRetreat; break;
        case kMsgAttack:
            OrderState = kAiAttack;
            TargetUnit = World->GetUnitAt(order.Param);
            if (Unit) {
                Unit->SetTarget(TargetUnit);
            }
            break;
        case kMsgEscort: OrderState = kAiEscort; break;
        case kMsgDefend: OrderState = kAiDefend; break;
        case kMsgRadar: OrderState = kAiRadar; break;
        case kMsgJamming: OrderState = kAiJamming; break;
        case kMsgSupply: OrderState = kAiSupply; break;
        default: break;
    }
}

void CAiBase::StartRoute(const CMessage& order) {
    // A TakeRoute that refuses the route leaves the current order in force; the one here accepts
    // every route.
    if (!TakeRoute(order)) {
        return;
    }
    OrderState = kAiRoute;
    SetRouteGoal();
    MovePhase = kPhaseTurn;
}

// ---- Driving

void CAiBase::Drive() {
    // The result can be ignored, because a failed probe has already set Forward to 0.
    ProbeAndSetAxis(kAxisMove, 1.0f);
    Control.Turn = 0.0f;
}

bool CAiBase::TurnTowardGoal(GoalBearing bearing) {
    const CVector3& p = Unit->GetPosition();
    CVector3 d(Goal.x - p.x, bearing == GoalBearing::InSpace ? Goal.y - p.y : 0.0f, Goal.z - p.z);
    if (d.LengthSq() == 0.0f) {
        // Standing on the goal: nothing to turn to; the driving step sees the arrival.
        TurningFlag = 0;
        MovePhase = kPhaseDrive;
        return false;
    }
    d.Normalize();
    const float l = d.Dot(Unit->GetRight());
    const float f = d.Dot(Unit->GetFront());
    const bool ahead = l > -kOnCourse && l < kOnCourse;
    // One frame's turn can be larger than the tolerance and jump over it. A lateral of 0.02
    // followed by -0.01 changes sign, which counts as on course; without this the unit would swing
    // to and fro. TurningFlag keeps out a LastLateral left from an earlier turn.
    const bool sweptPast = TurningFlag == 1 && l * LastLateral < 0.0f;
    // The lateral is also near 0 with the goal straight behind, so the goal must lie in front as
    // well.
    if (f >= 0.0f && (ahead || sweptPast)) {
        TurningFlag = 0;
        MovePhase = kPhaseDrive;
        return true;
    }
    LastLateral = l;
    TurningFlag = 1;
    Control.Forward = 0.0f;
    Control.Turn = l > 0.0f ? 1.0f : -1.0f;
    return false;
}

float CAiBase::LateralToGoal() const {
    const CVector3& p = Unit->GetPosition();
    CVector3 d(Goal.x - p.x, 0.0f, Goal.z - p.z);
    if (d.LengthSq() == 0.0f) {
        return 0.0f;  // on the goal: no heading to keep
    }
    d.Normalize();
    return d.Dot(Unit->GetRight());
}

void CAiBase::CheckHeading(float tolerance) {
    if (!Unit) {
        return;
    }
    const float lateral = LateralToGoal();
    // Written as a negation so that a NaN lateral also sends the unit back to turning.
    if (!(lateral > -tolerance && lateral < tolerance)) {
        MovePhase = kPhaseTurn;
    }
}

void CAiBase::DriveFormation(float dist) {
    // At a distance of 3 on a detour the unit still drives on, and only below 2 asks for a new
    // goal; at 3 without a detour it has arrived at its station.
    if (dist >= kFormationArrival) {
        Drive();
    } else {
        ArriveAtStation(Station::Formation, dist, kFormationDetourArrival);
    }
}

void CAiBase::ArriveAtStation(Station station, float dist, float detourArrival) {
    if (!DetourFlag) {
        ClearSteering();
        MovePhase = kPhaseTurn;  // then lines up, or holds the station
    } else if (dist < detourArrival) {
        if (station == Station::Formation) {
            SetFormationGoal();
        } else {
            SetEscortGoal();
        }
        MovePhase = kPhaseTurn;
    } else {
        Drive();
    }
}

void CAiBase::AlignWithLeader() {
    const CUnit* leader = GetLeaderUnit();
    if (!leader) {
        return;  // nobody to line up with: stands
    }
    const CVector3& front = Unit->GetFront();
    const float a = front.Dot(leader->GetRight());
    const float c = front.Dot(leader->GetFront());
    // Facing exactly against the leader also gives a near 0, which c rules out. The turn below
    // then takes a fixed side, so the unit does not get stuck there.
    if (a > -kLinedUp && a < kLinedUp && c >= 0.0f) {
        return;  // lined up
    }
    Control.Forward = 0.0f;
    Control.Turn = a < 0.0f ? kAlignTurn : -kAlignTurn;
}

// ---- Contacts and the attack

std::span<const UnitContact> CAiBase::Contacts() const {
    if (!Unit) {
        return {};
    }
    return std::span<const UnitContact>(Unit->GetContacts(), kMaxUnits);
}

const UnitContact* CAiBase::TargetContact() const {
    if (!Unit || !TargetUnit) {
        return nullptr;
    }
    // Contacts are indexed by the target's number in the world, so an index outside the table
    // means there is no entry.
    const int32_t index = World->GetUnitIndex(TargetUnit);
    return index >= 0 && index < kMaxUnits ? &Unit->GetContacts()[index] : nullptr;
}

bool CAiBase::IsLineBlocked(const CUnit* target) const {
    const CBattleMap* map = World->GetMap();
    // Without a map, a unit or a target the line counts as open.
    if (!map || !Unit || !target) {
        return false;
    }
    const CVector3& from = Unit->GetPosition();
    const CVector3& to = target->GetPosition();
    return map->FindBlockedCell(CBattleMap::CellIndex(from.x), CBattleMap::CellIndex(from.z),
                                CBattleMap::CellIndex(to.x), CBattleMap::CellIndex(to.z), nullptr, nullptr) != 0;
}

void CAiBase::EndAttack() { OrderState = kAiNone; }

// Each frame goes as far as conditions allow and returns at the first one not met: target alive,
// view open, turret on target, a weapon in reach, weapon ready, line clear. A dead or untracked
// target ends the attack; the other cases just wait for a later frame.
void CAiBase::GunnerAttackStep(const CFrame* turret, bool firesMachineGun, ReachTest reach) {
    const UnitContact* entry = TargetContact();
    if (!entry || !TargetUnit->IsAlive()) {
        EndAttack();
        return;
    }
    // The cell test knows only ground cells, not height, so it is not applied to aircraft.
    if (!IsAircraftType(TargetUnit->GetType()) && IsLineBlocked(TargetUnit)) {
        return;  // a building between: the attack waits with everything at rest
    }
    // The input is a toggle, so it is pressed only while the radar state is 0.
    if (Unit->GetRadarState() == 0) {
        Control.RadarToggle = 1;
    }
    Unit->SetTarget(TargetUnit);
    if (!turret) {
        return;  // without a turret no gun is brought to bear
    }
    const TurretBearing bearing = BearTurret(turret->GetWorldMatrix(), TargetUnit->GetPosition());
    if (!bearing.onTarget) {
        Control.Strafe = bearing.turn;
        return;
    }
    const int32_t slot = FirstReachingSlot(*Unit, entry->Distance, reach);
    if (slot < 0) {
        return;
    }
    Control.WeaponSelect[slot] = 1;
    CWeapon* weapon = Unit->GetWeapon(slot);
    if (weapon->GetReady() != kWeaponRaised || weapon->IsFiring() || !IsTurretWeapon(weapon->GetType(), firesMachineGun) ||
        (weapon->GetType() == kWeaponBodyMissile && weapon->GetAimMode() != kAimTarget)) {
        return;  // a weapon being raised is only selected
    }
    if (LineOfFireClear(*weapon)) {
        Control.Fire = 1;
    } else {
        Control.Strafe = 1.0f;  // a squad mate in the way: the turret turns on
    }
}

bool CAiBase::LineOfFireClear(CWeapon& weapon) const {
    // The weapon's own test comes first and can only be tightened by what follows. Without a
    // muzzle frame or squad, or with rounds that do not fly straight, it decides alone.
    if (!weapon.CheckLineOfFire()) {
        return false;
    }
    const CFrame* muzzle = weapon.GetFrame(0);
    const CSquad* squad = Unit ? Unit->GetSquad() : nullptr;
    if (!muzzle || !squad || !FliesStraight(weapon.GetData().BulletType)) {
        return true;
    }
    const CMatrix& m = muzzle->GetWorldMatrix();
    StraightFlight flight;
    // Row 4 of the world matrix is the muzzle's position, row 3 its forward axis.
    flight.from = CVector3(m.Get(4, 1), m.Get(4, 2), m.Get(4, 3));
    flight.along = CVector3(m.Get(3, 1), m.Get(3, 2), m.Get(3, 3));
    flight.range = weapon.GetData().Range;
    // The floor of 1 keeps the flight-time divisions in MateNearLineOfFire away from zero.
    flight.velocity = std::max(weapon.GetData().MuzzleVelocity, 1.0f);
    flight.shooterSpeed = UnitTopSpeed(*Unit, false);
    for (int32_t slot = 0; slot < kSquadSlots; ++slot) {
        const CSquadMember* member = squad->GetMember(slot);
        const CUnit* mate = member ? member->GetUnit() : nullptr;
        if (!mate || mate == Unit || !mate->IsAlive() || !mate->GetModel()) {
            continue;
        }
        MateBox box;
        mate->GetModel()->GetBoxCorners(box.corners);
        box.speed = UnitTopSpeed(*mate, PersonDrives(*member));
        if (MateNearLineOfFire(flight, box)) {
            ReportMateHold(Unit);
            return false;
        }
    }
    return true;
}

float UnitTopSpeed(const CUnit& unit, bool personDrives) {
    const auto* loader = unit.GetType() == kUnitPowerLoader ? dynamic_cast<const CPowerLoader*>(&unit) : nullptr;
    // A loader may back up faster than it walks, so the larger speed counts; other units use
    // ForwardSpeed.
    const float walk = loader ? std::max(loader->GetWalkSpeed(), loader->GetBackSpeed()) : unit.GetParam()->ForwardSpeed;
    const bool dashes = unit.GetType() == kUnitPowerLoader && personDrives;
    return dashes ? std::max(walk, CPowerLoader::kDashSpeed) : walk;
}

bool MateNearLineOfFire(const StraightFlight& flight, const MateBox& mate) {
    float range = std::max(flight.range, 0.0f);
    const float mateStep = mate.speed;
    // Room kept at distance t is before + growth * t: one frame's movement of both units, plus the
    // mate's movement during the flight and the swing of the aim. With both speeds 0.5 and a
    // velocity of 10, before is 1 and growth 0.0625, so 80 units out the room is 6.
    const float before = mateStep + flight.shooterSpeed;
    const float growth = mateStep / flight.velocity + kAimSlack;
    // At a growth of 1 or more the room widens at least as fast as the line runs, and no such
    // limit exists.
    if (growth < 1.0f) {
        // Past this far from the muzzle every point of the line lies further from the box than the
        // room kept there, so a longer range (an endless one too) is searched only this far.
        const float reach = (FarthestCorner(flight.from, mate.corners) + before) / (1.0f - growth);
        // The negated test also replaces a NaN range by the finite reach.
        if (!(range <= reach)) {
            range = reach;
        }
    }
    // No round flies further from the muzzle than its range.
    if (!(DistanceToBox(flight.from, mate.corners) < range + before + mateStep * (range / flight.velocity))) {
        return false;
    }
    // Distance to the box less the room kept is convex along the line: its least value over the
    // range, by golden sections.
    auto gap = [&](float t) {
        return DistanceToBox(Plus(flight.from, Times(flight.along, t)), mate.corners) - (before + growth * t);
    };
    constexpr float kInverseRatio = 0.618034f;
    float low = 0.0f, high = range;
    // Over a range of 1,200 the first probes lie at about 458 and 742.
    float left = high - (high - low) * kInverseRatio, right = low + (high - low) * kInverseRatio;
    float gapLeft = gap(left), gapRight = gap(right);
    // Any negative gap settles the answer, so the search stops at the first one.
    for (int32_t step = 0; step < kApproachSteps && gapLeft >= 0.0f && gapRight >= 0.0f; ++step) {
        // The part beyond the worse probe is dropped. Thanks to the golden ratio the better probe
        // serves again in the smaller interval, so each step computes only one new gap.
        if (gapLeft <= gapRight) {
            high = right;
            right = left;
            gapRight = gapLeft;
            left = high - (high - low) * kInverseRatio;
            gapLeft = gap(left);
        } else {
            low = left;
            left = right;
            gapLeft = gapRight;
            right = low + (high - low) * kInverseRatio;
            gapRight = gap(right);
        }
    }
    // The ends are tested too, since the least gap may lie right at the muzzle or at full range,
    // which the inner probes only approach.
    return gapLeft < 0.0f || gapRight < 0.0f || gap(low) < 0.0f || gap(high) < 0.0f;
}

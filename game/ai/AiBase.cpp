#include "game/ai/AiBase.h"

#include <algorithm>

#include "engine/core/MathTable.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/units/Unit.h"
#include "game/units/VectorOps.h"

namespace {

constexpr float kFormationSpacing = 12.0f;
constexpr float kEscortSpacing = 16.0f;
constexpr float kProbeDistance = 4.0f;  // one map cell
constexpr int32_t kLoopingRouteBase = 5;

CVector3 Minus(const CVector3& a, const CVector3& b) { return CVector3(a.x - b.x, a.y - b.y, a.z - b.z); }

}  // namespace

const CVector3& CAiBase::GetRoutePoint(int32_t index) const {
    static const CVector3 none;
    return index >= 0 && index < kRoutePoints ? RoutePoints[index] : none;
}

void CAiBase::ForgetUnit(const CUnit* unit) {
    if (EscortedUnit == unit) {
        EscortedUnit = nullptr;
    }
    if (TargetUnit == unit) {
        TargetUnit = nullptr;
    }
}

bool CAiBase::CountThink() {
    ++ThinkCounter;
    if (ThinkCounter < ThinkInterval) {
        return false;
    }
    ThinkCounter = 0;
    return true;
}

bool CAiBase::LoadRoute(const CMessage& order) {
    const int32_t p = order.Param;
    const bool looping = p > kLoopingRouteBase;
    const int32_t count = std::clamp(looping ? p - kLoopingRouteBase : p, 0, int32_t(kRoutePoints));
    if (count == 0) {
        return false;
    }
    RouteCount = count;
    LoopFlag = looping ? 1 : 0;
    for (int32_t i = 0; i < count; ++i) {
        RoutePoints[i] = order.Route[i].Position;
    }
    RouteIndex = 0;
    return true;
}

void CAiBase::SetSinglePointRoute(const CVector3& point) {
    RoutePoints[0] = point;
    RouteCount = 1;
    LoopFlag = 0;
    RouteIndex = 0;
}

void CAiBase::ClearSteering() {
    MoveRequest.Obstacle = nullptr;
    MoveRequest.Corner = nullptr;
    MoveRequest.Direction = 0;
}

float CAiBase::GoalDistance() const {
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
    MoveRequest.Position = Unit->GetPosition();
    MoveRequest.Goal = destination;
    MoveRequest.Target = destination;
    if (const CBattleMap* map = World->GetMap()) {
        map->SteerAroundObstacles(&MoveRequest);
    }
    Goal = CVector3(MoveRequest.Target.x, 0.0f, MoveRequest.Target.z);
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
    if (!map || !map->IsBlocked(destination.x, destination.z)) {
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
    const CVector3 r = Times(leader->GetRight(), kFormationSpacing);
    const CVector3 f = Times(leader->GetFront(), kFormationSpacing);
    RoutePoints[0] = l;
    CVector3 place;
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
    const CVector3 r = Times(EscortedUnit->GetRight(), kEscortSpacing);
    const CVector3 f = Times(EscortedUnit->GetFront(), kEscortSpacing);
    CVector3 place;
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
        probe = Plus(probe, Times(v, value > 0.0f ? kProbeDistance : -kProbeDistance));
    }
    // Without a map the ground is an endless plane: every probe finds ground.
    const CBattleMap* map = World->GetMap();
    MapCell cell;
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
    if (LoadRoute(order)) {
        return true;
    }
    if (RouteCount == 0) {
        return false;
    }
    RouteIndex = 0;
    return true;
}

void CAiBase::StartRoute(const CMessage& order) {
    if (!TakeRoute(order)) {
        return;
    }
    OrderState = kAiRoute;
    SetRouteGoal();
    MovePhase = kPhaseTurn;
}

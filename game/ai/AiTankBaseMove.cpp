// The land vehicles' driving: a vehicle never steers while it drives. It turns on the spot until
// the goal is straight ahead, drives straight to it, and turns again at each new goal (or when
// the think step finds it off course).
#include "game/ai/AiTankBase.h"
#include "game/battle/BattleWorld.h"
#include "game/units/Unit.h"

void CAiTankBase::MoveStep() {
    if (!Unit) {
        return;
    }
    switch (MovePhase) {
        case kPhaseDrive:
            // While a task stands (a tank returning fire) the drive writes nothing.
            if (TaskState == kAiNone) {
                DriveStep();
            }
            break;
        case kPhaseTurn:
            TurnStep();
            break;
        default:
            break;  // idle or ended: the cleared block stands the vehicle still
    }
}

void CAiTankBase::Drive() {
    ProbeAndSetAxis(kAxisMove, 1.0f);
    Control.Turn = 0.0f;
}

// ---- Driving

void CAiTankBase::DriveStep() {
    const float dist = GoalDistance();
    if (OrderState == kAiRoute) {
        DriveRoute(dist);
    } else {
        DriveFormation(dist);
    }
}

void CAiTankBase::DriveRoute(float dist) {
    if (dist >= m_traits.routeArrival) {
        Drive();
        return;
    }
    if (!DetourFlag) {
        ++RouteIndex;  // the route point itself, not a steering point on the way
        ClearSteering();
        World->OnWaypointReached(Member);
    }
    if (RouteIndex < RouteCount) {
        SetRouteGoal();
        MovePhase = kPhaseTurn;
    } else if (LoopFlag) {
        RouteIndex = 0;
        SetRouteGoal();
        MovePhase = kPhaseTurn;
    } else {
        MovePhase = kPhaseEnded;
        OrderState = kAiHold;
        RouteIndex = 0;
        Report(kArrivedReply);
    }
}

void CAiTankBase::DriveFormation(float dist) {
    if (dist >= kFormationArrival) {
        Drive();
    } else if (!DetourFlag) {
        ClearSteering();
        MovePhase = kPhaseTurn;  // then lines up with the leader
    } else if (dist < kFormationDetourArrival) {
        SetFormationGoal();
        MovePhase = kPhaseTurn;
    } else {
        Drive();
    }
}

// ---- Turning

void CAiTankBase::TurnStep() {
    if (OrderState == kAiFormation && !DetourFlag && GoalDistance() < kFormationArrival) {
        AlignWithLeader();
    } else {
        TurnTowardGoal();
    }
}

void CAiTankBase::AlignWithLeader() {
    const CUnit* leader = GetLeaderUnit();
    if (!leader) {
        return;  // nobody to line up with: stands
    }
    const CVector3& front = Unit->GetFront();
    const float a = front.Dot(leader->GetRight());
    const float c = front.Dot(leader->GetFront());
    if (a > -kLinedUp && a < kLinedUp && c >= 0.0f) {
        return;  // lined up
    }
    Control.Forward = 0.0f;
    Control.Turn = a < 0.0f ? kAlignTurn : -kAlignTurn;
}

void CAiTankBase::TurnTowardGoal() {
    const CVector3& p = Unit->GetPosition();
    CVector3 v(Goal.x - p.x, Goal.y - p.y, Goal.z - p.z);
    if (v.LengthSq() == 0.0f) {
        // Standing on the goal: nothing to turn to; the driving step sees the arrival.
        TurningFlag = 0;
        MovePhase = kPhaseDrive;
        return;
    }
    v.Normalize();
    const float l = v.Dot(Unit->GetRight());
    const float f = v.Dot(Unit->GetFront());
    const bool ahead = l > -kOnCourse && l < kOnCourse;
    const bool sweptPast = TurningFlag == 1 && l * LastLateral < 0.0f;
    if (f >= 0.0f && (ahead || sweptPast)) {
        TurningFlag = 0;
        MovePhase = kPhaseDrive;
        Drive();
        return;
    }
    LastLateral = l;
    TurningFlag = 1;
    Control.Forward = 0.0f;
    Control.Turn = l > 0.0f ? 1.0f : -1.0f;
}

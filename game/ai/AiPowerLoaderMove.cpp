// The power loader's driving: formation places, routes, scans, probes, escorts and approaches,
// in move phases that alternate between turning toward the goal and driving to it.
#include <algorithm>

#include "game/ai/AiPowerLoader.h"
#include "game/battle/BattleWorld.h"
#include "game/units/Unit.h"
#include "game/units/UnitContact.h"

namespace {

constexpr float kFormationArrival = 4.0f;
constexpr float kFormationDetourArrival = 2.0f;
constexpr float kRouteArrival = 1.0f;
constexpr float kScanDistance = 30.0f;
constexpr float kEscortStation = 10.0f;
constexpr float kEscortDetourArrival = 1.0f;
constexpr float kEscortFollow = 50.0f;
constexpr float kApproachArrival = 1.5f;
constexpr float kAlignedLeader = 0.03f;
constexpr float kAlignedGoal = 0.001745f;
constexpr float kAlignTurn = 0.5f;
constexpr float kEscortStationTurn = 0.01f;
constexpr int32_t kScanComplete = 1000;

}  // namespace

void CAiPowerLoader::MoveStep() {
    if (!Unit) {
        return;
    }
    switch (MovePhase) {
        case kPhaseDrive: DriveStep(); break;
        case kPhaseTurn: TurnStep(); break;
        case kPhaseScanWait: ScanWaitStep(); break;
        case 2: case 3: case 5: case 6: break;
        default: Stand(); break;
    }
}

void CAiPowerLoader::Drive() {
    ProbeAndSetAxis(kAxisMove, 1.0f);
    Control.Turn = 0.0f;
}

void CAiPowerLoader::Stand() {
    Control.Forward = 0.0f;
    Control.Turn = 0.0f;
}

// ---- Driving

bool CAiPowerLoader::PassGoal() {
    if (DetourFlag) {
        return false;  // a steering point on the way: the route point is still ahead
    }
    ++RouteIndex;
    ClearSteering();
    return true;
}

void CAiPowerLoader::DriveStep() {
    const float dist = GoalDistance();
    const int32_t state = GetActiveState();
    switch (state) {
        case kAiFormation: DriveFormation(dist); break;
        case kAiRoute: case kAiScan: case kAiProbe: DriveRoute(dist, state); break;
        case kAiEscort: DriveEscort(dist); break;
        case kAiApproach: DriveApproach(dist); break;
        default: break;
    }
}

void CAiPowerLoader::DriveFormation(float dist) {
    if (dist >= kFormationArrival) {
        Drive();
    } else if (!DetourFlag) {
        ClearSteering();
        MovePhase = kPhaseTurn;  // then aligns with the leader
    } else if (dist < kFormationDetourArrival) {
        SetFormationGoal();
        MovePhase = kPhaseTurn;
    } else {
        Drive();
    }
}

void CAiPowerLoader::DriveRoute(float dist, int32_t state) {
    const float arrival = state == kAiScan ? kRouteArrival + kScanDistance : kRouteArrival;
    if (dist >= arrival) {
        Drive();
        return;
    }
    if (PassGoal() && TaskState == kAiNone) {
        World->OnWaypointReached(Member);
    }
    if (RouteIndex < RouteCount || DetourFlag) {
        SetRouteGoal();
        MovePhase = kPhaseTurn;
    } else if (LoopFlag) {
        RouteIndex = 0;
        SetRouteGoal();
        MovePhase = kPhaseTurn;
    } else if (state == kAiScan) {
        MovePhase = kPhaseScanWait;
    } else {
        EndRoute(state);
    }
}

void CAiPowerLoader::EndRoute(int32_t state) {
    if (state == kAiProbe) {
        PlaceProbe();
        Report(kReplyProbePlaced);
    } else {
        Report(kReplyArrived);
    }
    MovePhase = kPhaseEnded;
    EndState(state);
    RouteIndex = 0;
}

void CAiPowerLoader::DriveEscort(float dist) {
    if (dist >= kEscortFollow) {
        Drive();
    } else if (dist >= kEscortStation) {
        // Follow no faster than the escorted unit; a unit that cannot move does not follow.
        const float own = Unit->GetParam()->ForwardSpeed;
        const float theirs = EscortedUnit ? EscortedUnit->GetParam()->ForwardSpeed : 0.0f;
        const float ratio = own > 0.0f ? std::clamp(theirs / own, 0.0f, 1.0f) : 0.0f;
        ProbeAndSetAxis(kAxisMove, ratio);
        Control.Turn = 0.0f;
    } else if (!DetourFlag) {
        ClearSteering();
        MovePhase = kPhaseTurn;
    } else if (dist < kEscortDetourArrival) {
        SetEscortGoal();
        MovePhase = kPhaseTurn;
    } else {
        Drive();
    }
}

void CAiPowerLoader::DriveApproach(float dist) {
    if (dist >= kApproachArrival) {
        Drive();
        return;
    }
    PassGoal();
    if (RouteIndex >= RouteCount) {
        if (!TargetUnit) {
            // Nobody left to chase.
            EndState(kAiApproach);
            MovePhase = kPhaseEnded;
            return;
        }
        SetSinglePointRoute(TargetUnit->GetPosition());  // keeps chasing
    }
    SetRouteGoal();
    MovePhase = kPhaseTurn;
}

// ---- Turning

void CAiPowerLoader::TurnStep() {
    const int32_t state = GetActiveState();
    const float dist = GoalDistance();
    if (state == kAiFormation && !DetourFlag && dist < kFormationArrival) {
        const CUnit* leader = GetLeaderUnit();
        if (!leader) {
            Stand();
            return;
        }
        const CVector3& front = Unit->GetFront();
        const float a = front.Dot(leader->GetRight());
        const float c = front.Dot(leader->GetFront());
        if (a > -kAlignedLeader && a < kAlignedLeader && c >= 0.0f) {
            Stand();
        } else {
            Control.Forward = 0.0f;
            Control.Turn = a < 0.0f ? kAlignTurn : -kAlignTurn;
        }
    } else if (state == kAiEscort && !DetourFlag && dist < kEscortStation) {
        Control.Forward = 0.0f;
        Control.Turn = kEscortStationTurn;  // turns slowly on the spot
    } else {
        TurnTowardGoal();
    }
}

void CAiPowerLoader::TurnTowardGoal() {
    const CVector3& p = Unit->GetPosition();
    CVector3 d(Goal.x - p.x, 0.0f, Goal.z - p.z);
    if (d.LengthSq() == 0.0f) {
        // Standing on the goal: nothing to turn to; the driving step sees the arrival.
        TurningFlag = 0;
        MovePhase = kPhaseDrive;
        Stand();
        return;
    }
    d.Normalize();
    const float a = d.Dot(Unit->GetRight());
    const float c = d.Dot(Unit->GetFront());
    const bool ahead = a > -kAlignedGoal && a < kAlignedGoal && c >= 0.0f;
    const bool crossed = a * LastLateral < 0.0f && TurningFlag == 1 && c >= 0.0f;
    if (ahead || crossed) {
        TurningFlag = 0;
        MovePhase = kPhaseDrive;
        Drive();
        return;
    }
    LastLateral = a;
    TurningFlag = 1;
    Control.Forward = 0.0f;
    Control.Turn = a > 0.0f ? 1.0f : -1.0f;
}

// ---- Scanning

void CAiPowerLoader::ScanWaitStep() {
    const CUnit* target = Unit->GetTarget();
    const UnitContact* contacts = Unit->GetContacts();
    const UnitContact* entry = nullptr;
    for (int32_t i = 0; target && i < kMaxUnits && !entry; ++i) {
        if (contacts[i].Unit == target) entry = &contacts[i];
    }
    if (target && (!entry || entry->ScanProgress < kScanComplete)) {
        return;  // stands while the scan runs
    }
    // Done, or the target is gone: the scan ends.
    MovePhase = kPhaseEnded;
    if (OrderState == kAiScan) {
        OrderState = kAiNone;
    } else {
        TaskState = kAiNone;
    }
    RouteIndex = 0;
    if (target) {
        Report(kReplyScanDone);
    }
}

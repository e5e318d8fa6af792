// The power loader's driving: formation places, routes, scans, probes, escorts and approaches,
// in move phases that alternate between turning toward the goal and driving to it.
#include <algorithm>

#include "game/ai/AiPowerLoader.h"
#include "game/battle/BattleWorld.h"
#include "game/units/Unit.h"
#include "game/units/UnitContact.h"

namespace {

constexpr float kFormationArrival = 4.0f;
constexpr float kRouteArrival = 1.0f;
constexpr float kScanDistance = 30.0f;
// Inner edge of the escort's pace-matching zone, which reaches out to kEscortFollow: nearer than
// 10 the unit takes its station, and from 50 on it drives without matching speed.
constexpr float kEscortStation = 10.0f;
constexpr float kEscortDetourArrival = 1.0f;
constexpr float kEscortFollow = 50.0f;
constexpr float kApproachArrival = 1.5f;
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
        // These phases leave the controls as they are, while a phase with no case of its own stops
        // the unit.
        case 2: case 3: case 5: case 6: break;
        default: Stand(); break;
    }
}

void CAiPowerLoader::Stand() {
    Control.Forward = 0.0f;
    Control.Turn = 0.0f;
}

// ---- Driving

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

void CAiPowerLoader::DriveRoute(float dist, int32_t state) {
    // A scan ends its drive within 31 units of the goal, while routes and probes go on to within
    // 1.
    const float arrival = state == kAiScan ? kRouteArrival + kScanDistance : kRouteArrival;
    if (dist >= arrival) {
        Drive();
        return;
    }
    // The argument is true just when the order itself is driving and no task is set. A true result
    // means there is another point to head for, so the route is not ended yet.
    if (AdvanceRoute(TaskState == kAiNone)) {
        return;
    }
    if (state == kAiScan) {
        // Arrival does not finish a scan; the state stays set until ScanWaitStep sees the result.
        MovePhase = kPhaseScanWait;
    } else {
        EndRoute(state);
    }
}

void CAiPowerLoader::EndRoute(int32_t state) {
    if (state == kAiProbe) {
        // The state ends right after this single call, so weapon selection and trigger have to be
        // set in the same frame.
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
        // Own speed 20 and theirs 10 give an axis of 0.5. The test for zero prevents a division by
        // zero, and a missing escorted unit gives 0, so the unit stops.
        const float ratio = own > 0.0f ? std::clamp(theirs / own, 0.0f, 1.0f) : 0.0f;
        ProbeAndSetAxis(kAxisMove, ratio);
        Control.Turn = 0.0f;
    } else {
        ArriveAtStation(Station::Escort, dist, kEscortDetourArrival);
    }
}

void CAiPowerLoader::DriveApproach(float dist) {
    if (dist >= kApproachArrival) {
        Drive();
        return;
    }
    PassGoal();
    // The target's position is read again just after the last point is passed, so a moving target
    // is chased in legs and not tracked continuously.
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
    // During a detour, being near the goal does not mean being in place, so the unit keeps turning
    // and driving until the detour is over.
    if (state == kAiFormation && !DetourFlag && dist < kFormationArrival) {
        AlignWithLeader();
    } else if (state == kAiEscort && !DetourFlag && dist < kEscortStation) {
        Control.Forward = 0.0f;
        Control.Turn = kEscortStationTurn;  // turns slowly on the spot
    } else if (TurnTowardGoal()) {
        Drive();
    }
}

// ---- Scanning

void CAiPowerLoader::ScanWaitStep() {
    const CUnit* target = Unit->GetTarget();
    const UnitContact* entry = target ? Unit->ContactOf(target) : nullptr;
    // A target without a contact entry counts as unfinished, so the unit goes on waiting.
    if (target && (!entry || entry->ScanProgress < kScanComplete)) {
        return;  // stands while the scan runs
    }
    // Done, or the target is gone: the scan ends.
    MovePhase = kPhaseEnded;
    // Clears whichever of order or task holds the scan; an order beneath a scan task stays set.
    if (OrderState == kAiScan) {
        OrderState = kAiNone;
    } else {
        TaskState = kAiNone;
    }
    RouteIndex = 0;
    // Losing the target also leads here, and in that case no completion is announced.
    if (target) {
        Report(kReplyScanDone);
    }
}

// The land vehicles' driving: a vehicle never steers while it drives. It turns on the spot until
// the goal is straight ahead (judged in space, from the vehicle's height to the goal on the
// ground), drives straight to it, and turns again at each new goal (or when the think step finds
// it off course).
#include "game/ai/AiTankBase.h"
#include "game/units/Unit.h"

void CAiTankBase::MoveStep() {
    if (!Unit) {
        return;
    }
    switch (MovePhase) {
        case kPhaseDrive:
            if (TaskState != kAiNone) {
                break;  // answering fire: the driving phase writes nothing, the vehicle stands
            }
            if (OrderState == kAiRoute) {
                DriveRoute(GoalDistance());
            } else {
                DriveFormation(GoalDistance());
            }
            break;
        case kPhaseTurn:
            TurnStep();
            break;
        default:
            break;  // idle or ended: the cleared block stands the vehicle still
    }
}

void CAiTankBase::DriveRoute(float dist) {
    if (dist >= m_traits.routeArrival) {
        Drive();
        return;
    }
    if (!AdvanceRoute(true)) {
        MovePhase = kPhaseEnded;
        OrderState = kAiHold;
        RouteIndex = 0;
        Report(kArrivedReply);
    }
}

void CAiTankBase::TurnStep() {
    if (OrderState == kAiFormation && !DetourFlag && GoalDistance() < kFormationArrival) {
        AlignWithLeader();
    } else if (TurnTowardGoal(GoalBearing::InSpace)) {
        Drive();
    }
}

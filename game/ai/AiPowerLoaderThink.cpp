// The power loader's decision step and attack steps. Target choice and firing are not built
// yet: thinking keeps the movement on course, and an attack only ends when its target is gone.
#include "game/ai/AiPowerLoader.h"
#include "game/units/Unit.h"

namespace {

constexpr float kCourseTolerance = 0.01745f;       // one degree
constexpr float kRouteCourseTolerance = 0.001745f;  // a tenth of a degree

}  // namespace

void CAiPowerLoader::Think() { KeepMovementOnCourse(); }

void CAiPowerLoader::AttackStep() { CheckTarget(); }

void CAiPowerLoader::SnipeStep() { CheckTarget(); }

bool CAiPowerLoader::CheckTarget() {
    if (TargetUnit && TargetUnit->IsAlive() && TargetUnit->GetDurability() >= 1) {
        return true;
    }
    EndState(kAiAttack);
    return false;
}

void CAiPowerLoader::KeepMovementOnCourse() {
    const int32_t state = TaskState != kAiNone ? TaskState : OrderState;
    const bool task = TaskState != kAiNone;
    switch (state) {
        case kAiFormation:
            if (const CUnit* leader = GetLeaderUnit()) {
                const CVector3& at = leader->GetPosition();
                const CVector3& was = RoutePoints[0];
                if (was.x != at.x || was.y != at.y || was.z != at.z) {
                    SetFormationGoal();  // the leader has moved
                }
            }
            CheckHeading(kCourseTolerance);
            break;
        case kAiEscort:
            SetEscortGoal();
            CheckHeading(kCourseTolerance);
            break;
        case kAiRoute:
        case kAiScan:
        case kAiProbe:
        case kAiApproach:
            if (MovePhase == kPhaseDrive) {
                CheckHeading(task ? kCourseTolerance : kRouteCourseTolerance);
            }
            break;
        default:
            break;
    }
}

void CAiPowerLoader::CheckHeading(float tolerance) {
    if (!Unit) {
        return;
    }
    const CVector3& p = Unit->GetPosition();
    CVector3 d(Goal.x - p.x, 0.0f, Goal.z - p.z);
    if (d.LengthSq() == 0.0f) {
        return;  // on the goal: no heading to keep
    }
    d.Normalize();
    const float lateral = d.Dot(Unit->GetRight());
    if (!(lateral > -tolerance && lateral < tolerance)) {
        MovePhase = kPhaseTurn;
    }
}

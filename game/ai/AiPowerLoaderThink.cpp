// The power loader's decision step, every 60 updates: whether to fight the nearest enemy the
// squad knows about or whoever is shooting at the unit, and otherwise keeping the movement on
// course.
#include "game/ai/AiContacts.h"
#include "game/ai/AiPowerLoader.h"
#include "game/battle/BattleWorld.h"
#include "game/units/Unit.h"

namespace {

constexpr float kCourseTolerance = 0.01745f;       // one degree
constexpr float kRouteCourseTolerance = 0.001745f;  // a tenth of a degree

}  // namespace

void CAiPowerLoader::Think() {
    const bool escorting = OrderState == kAiEscort || TaskState == kAiEscort;
    const bool approaching = OrderState == kAiApproach || TaskState == kAiApproach;
    const bool freeEngagement = AiSetting > 0 ? !approaching : escorting;
    const bool returnFire = AiSetting >= 0;

    if (approaching) {
        CheckApproach();
    }
    const UnitContact* enemy = FindNearestKnownEnemy(Contacts(), Side);
    if (enemy && AttackMode != kAttackCeaseFire) {
        if (enemy->Unit != LastFoundEnemy) {
            if (enemy->Detected) {
                Reply(kReplyEnemyFound);
            }
            LastFoundEnemy = enemy->Unit;
        }
        if (freeEngagement) {
            Engage(*enemy);
        } else if (!AnswerAttacker(FindAttacker(true), returnFire)) {
            KeepMovementOnCourse();
        }
        return;
    }
    CUnit* attacker = FindAttacker(false);
    if (attacker && AttackMode != kAttackCeaseFire && returnFire) {
        OrderState = kAiRoute;  // goes to look where the shots came from
        DropLentRoute();
        SetSinglePointRoute(attacker->GetPosition());
        SetRouteGoal();
        MovePhase = kPhaseTurn;
        return;
    }
    KeepMovementOnCourse();
}

void CAiPowerLoader::CheckApproach() {
    // A target that is gone is handed to the attack step, which ends the attack.
    const bool gone = !TargetUnit || !TargetUnit->IsAlive();
    if (!gone && IsLineBlocked(TargetUnit)) {
        return;
    }
    if (OrderState == kAiApproach) {
        OrderState = kAiAttack;
    } else {
        TaskState = kAiAttack;
    }
}

CUnit* CAiPowerLoader::FindAttacker(bool knownOnly) const {
    const UnitContact* attacker = FindLastAttacker(Contacts(), Side, {knownOnly, false});
    return attacker ? attacker->Unit : nullptr;
}

void CAiPowerLoader::Engage(const UnitContact& enemy) {
    if (TaskState == kAiRoute || TaskState == kAiScan || TaskState == kAiProbe) {
        TaskState = kAiNone;
    }
    const bool keepsStation = OrderState == kAiFormation || OrderState == kAiEscort;
    if (keepsStation) {
        TaskState = kAiAttack;  // the formation or escort resumes after the fight
    } else {
        OrderState = kAiAttack;
    }
    TargetUnit = enemy.Unit;
    Unit->SetTarget(enemy.Unit);
    ResetAttackMode();
    if (!keepsStation && (enemy.SightBlocked || !enemy.Detected)) {
        // Known only through the squad: drive toward it first.
        TaskState = kAiRoute;
        SetSinglePointRoute(enemy.Unit->GetPosition());
        SetRouteGoal();
        MovePhase = kPhaseTurn;
    }
}

bool CAiPowerLoader::AnswerAttacker(CUnit* attacker, bool returnFire) {
    if (!attacker || !returnFire) {
        return false;
    }
    if (attacker != LastAttacker) {
        Reply(kReplyCounterAttack);
        LastAttacker = attacker;
    }
    if (OrderState == kAiNone) {
        OrderState = kAiAttack;  // a task left standing on its own stays set
    } else {
        TaskState = kAiAttack;
    }
    TargetUnit = attacker;
    Unit->SetTarget(attacker);
    if (AttackMode != kAttackSnipe) {
        AttackMode = kAttackNormal;
    }
    return true;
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

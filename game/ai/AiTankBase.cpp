/*
 * Takes a land vehicle's orders, picks its targets and runs its attack. Orders and Think write the
 * shared state: OrderState or TaskState, TargetUnit and AttackMode. The attack step runs only once
 * Engage has set AttackMode, and then hands armed classes to the base gunner step.
 */
#include "game/ai/AiTankBase.h"

#include "game/ai/AiContacts.h"
#include "game/battle/BattleWorld.h"
#include "game/units/GroundVehicle.h"
#include "game/units/Unit.h"

// ---- Orders

bool CAiTankBase::HandleOrder(const CMessage& order) {
    LastOrder = order;
    if (order.Code == kMsgFormation) {
        OrderState = kAiFormation;
        SetFormationGoal();
        // Starts with turning, since a vehicle drives only when its goal is straight ahead.
        MovePhase = kPhaseTurn;
    } else {
        TakeCommonOrder(order);
    }
    return true;
}

bool CAiTankBase::TakeRoute(const CMessage& order) {
    if (RouteCountOf(order) > 0) {
        return CAiBase::TakeRoute(order);
    }
    RouteIndex = 0;
    return RouteCount > 0;
}

// ---- Thinking

void CAiTankBase::Think() {
    if (m_traits.choice != TargetChoice::None) {
        // Without a candidate no setting engages. With one, setting 1 engages it, 0 only answers
        // an attacker, and -1 falls through to the heading check.
        if (const UnitContact* candidate = FindAttackerOrNearestDetected(Contacts(), Side)) {
            if (m_traits.choice == TargetChoice::AlwaysEngage || AiSetting > 0) {
                Engage(candidate->Unit, false);
                return;
            }
            const UnitContact* attacker = FindLastAttacker(Contacts(), Side, {true, false});
            if (attacker && AiSetting == 0) {
                // Returns fire; a standing order stays and the attack becomes a task on top of it.
                Engage(attacker->Unit, OrderState != kAiNone);
                return;
            }
        }
    }
    if (OrderState == kAiRoute && MovePhase == kPhaseDrive) {
        CheckHeading(kOnCourse);
    }
}

void CAiTankBase::Engage(CUnit* target, bool asTask) {
    if (asTask) {
        TaskState = kAiAttack;
    } else {
        OrderState = kAiAttack;
    }
    TargetUnit = target;
    if (Unit) {
        Unit->SetTarget(target);
    }
    AttackMode = kEngagedMode;
}

// ---- Attacking

void CAiTankBase::AttackModeStep() {
    if (AttackMode == kEngagedMode) {
        AttackStep();
    }
}

void CAiTankBase::AttackStep() {
    if (m_traits.armed) {
        GunnerAttackStep(TurretFrame(), m_traits.firesMachineGun, ReachTest::kAtLeast);
        return;
    }
    // The contact is tested first, so TargetUnit is dereferenced only while a contact exists.
    if (!TargetContact() || !TargetUnit->IsAlive()) {
        EndAttack();
        return;
    }
    if (Unit->GetRadarState() == 0) {
        Control.RadarToggle = 1;
    }
    Unit->SetTarget(TargetUnit);
}

const CFrame* CAiTankBase::TurretFrame() const {
    // The cast yields null for a null unit as well as for another kind of unit.
    const auto* vehicle = dynamic_cast<const CGroundVehicle*>(Unit);
    return vehicle ? vehicle->GetTurretFrame() : nullptr;
}

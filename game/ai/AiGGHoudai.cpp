/*
 * Lets a fixed battery choose a target and shoot at it. Think stores the target and switches
 * AttackMode to kEngageMode, and only in that mode does AttackModeStep run the attack.
 */
#include "game/ai/AiGGHoudai.h"

#include "game/ai/AiContacts.h"
#include "game/battle/BattleWorld.h"
#include "game/units/GunBattery.h"

bool CAiGGHoudai::HandleOrder(const CMessage& order) {
    LastOrder = order;
    if (order.Code == kMsgFormation) {
        OrderState = kAiFormation;
        RoutePoints[0] = CVector3();
        MovePhase = kPhaseTurn;
    } else {
        TakeCommonOrder(order);  // attack-mode orders are left alone
    }
    return true;
}

void CAiGGHoudai::Think() {
    if (!Unit) {
        return;
    }
    // Finding nobody leaves the previous target and mode in place.
    if (const UnitContact* taken = FindAttackerOrNearestDetected(Contacts(), Side)) {
        OrderState = kAiAttack;
        TargetUnit = taken->Unit;
        Unit->SetTarget(TargetUnit);
        AttackMode = kEngageMode;
    }
}

void CAiGGHoudai::AttackModeStep() {
    if (AttackMode == kEngageMode) {
        AttackStep();
    }
}

void CAiGGHoudai::AttackStep() {
    // The cast gives null for a missing unit or another class, and the turret frame is then passed
    // on as null.
    const auto* battery = dynamic_cast<const CGGHoudai*>(Unit);
    GunnerAttackStep(battery ? battery->GetTurretFrame() : nullptr, false, ReachTest::kNotLess);
}

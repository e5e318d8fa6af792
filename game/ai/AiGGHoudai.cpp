#include "game/ai/AiGGHoudai.h"

#include "game/ai/AiContacts.h"
#include "game/battle/BattleWorld.h"
#include "game/units/GunBattery.h"

bool CAiGGHoudai::HandleOrder(const CMessage& order) {
    LastOrder = order;
    switch (order.Code) {
        case kMsgFormation:
            OrderState = kAiFormation;
            RoutePoints[0] = CVector3();
            MovePhase = kPhaseTurn;
            break;
        case kMsgRoute: StartRoute(order); break;
        case kMsgStop: OrderState = kAiHold; break;
        case kMsgRetreat: OrderState = kAiRetreat; break;
        case kMsgAttack:
            // The attack itself waits for a think step to set the attack mode.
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
        default: break;  // attack-mode orders among them
    }
    return true;
}

void CAiGGHoudai::Think() {
    if (!Unit) {
        return;
    }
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
    const auto* battery = dynamic_cast<const CGGHoudai*>(Unit);
    GunnerAttackStep(battery ? battery->GetTurretFrame() : nullptr, false);
}

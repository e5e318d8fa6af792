#include "game/ai/AiGGHoudai.h"

#include <span>

#include "engine/render/Frame.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/units/GunBattery.h"
#include "game/weapons/Weapon.h"

namespace {

// Planes and helicopters fly over what stands on the grid.
bool IsAircraftUnit(const CUnit* unit) { return unit->GetType() >= 14 && unit->GetType() <= 19; }

// The cell column or row of a coordinate: its integer part in cells.
int32_t BatteryCellOf(float v) { return static_cast<int32_t>(v / CBattleMap::kCellSize); }

}  // namespace

bool CAiGGHoudai::Update() {
    if (CountThink()) {
        Think();
    }
    Control = ControlBlock{};
    switch (OrderState) {
        case kAiFormation:
        case kAiRoute:
            MoveStep();
            break;
        case kAiHold:
            HoldStep();
            break;
        case kAiAttack:
            if (AttackMode == kEngageMode) {
                AttackStep();
            }
            break;
        default:
            break;
    }
    HandControlToUnit();
    return true;
}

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

bool CAiGGHoudai::Think() {
    if (!Unit) {
        return true;
    }
    const UnitContact* taken = nullptr;
    for (const UnitContact& c : std::span(Unit->GetContacts(), kMaxUnits)) {
        if (!c.Unit || c.Unit->GetSide() == Side || c.Unit->GetType() == kUnitMapObject) {
            continue;
        }
        if (c.AttackedBy) {
            taken = &c;  // whoever hit the battery first in the table
            break;
        }
        if (c.Detected && (!taken || c.Distance < taken->Distance)) {
            taken = &c;
        }
    }
    if (taken) {
        OrderState = kAiAttack;
        TargetUnit = taken->Unit;
        Unit->SetTarget(TargetUnit);
        AttackMode = kEngageMode;
    }
    return true;
}

CFrame* CAiGGHoudai::TurretFrame() const {
    const auto* battery = dynamic_cast<const CGGHoudai*>(Unit);
    return battery ? battery->GetTurretFrame() : nullptr;
}

bool CAiGGHoudai::AttackStep() {
    if (!TargetUnit || !TargetUnit->IsAlive()) {
        OrderState = kAiNone;
        return true;
    }
    if (!Unit) {
        return true;
    }
    const CVector3& own = Unit->GetPosition();
    const CVector3& aim = TargetUnit->GetPosition();
    const CBattleMap* map = World->GetMap();
    if (map && !IsAircraftUnit(TargetUnit) &&
        map->FindBlockedCell(BatteryCellOf(own.x), BatteryCellOf(own.z), BatteryCellOf(aim.x), BatteryCellOf(aim.z),
                             nullptr, nullptr) != 0) {
        return true;  // a building in the way of a ground target: hold fire
    }
    if (Unit->GetRadarState() == 0) {
        Control.RadarToggle = 1;
    }
    Unit->SetTarget(TargetUnit);
    const CFrame* turret = TurretFrame();
    if (!turret) {
        return true;
    }
    const CMatrix& m = turret->GetWorldMatrix();
    CVector3 v(aim.x - m.Get(4, 1), aim.y - m.Get(4, 2), aim.z - m.Get(4, 3));
    float s = 0.0f;
    if (v.LengthSq() != 0.0f) {
        v.Normalize();
        s = v.x * m.Get(1, 1) + v.y * m.Get(1, 2) + v.z * m.Get(1, 3);
    }
    if (s < -kTurretOnTarget) {
        Control.Strafe = -1.0f;
    } else if (s > kTurretOnTarget) {
        Control.Strafe = 1.0f;
    } else {
        const int32_t index = World->GetUnitIndex(TargetUnit);
        if (index >= 0 && index < kMaxUnits) {
            FireAt(Unit->GetContacts()[index].Distance);
        }
    }
    return true;
}

void CAiGGHoudai::FireAt(float distance) {
    for (int32_t slot = 0; slot < kWeaponSlots; ++slot) {
        CWeapon* weapon = Unit->GetWeapon(slot);
        if (!weapon || weapon->GetAmmo() == 0 || weapon->GetData().Range < distance) {
            continue;
        }
        Control.WeaponSelect[slot] = 1;
        if (weapon->GetReady() != kWeaponRaised || weapon->IsFiring()) {
            return;
        }
        const bool shoot = weapon->GetType() == kWeaponTankCannon ||
                           (weapon->GetType() == kWeaponBodyMissile && weapon->GetAimMode() == kAimTarget);
        if (shoot) {
            if (weapon->CheckLineOfFire()) {
                Control.Fire = 1;
            } else {
                Control.Strafe = 1.0f;
            }
        }
        return;
    }
}

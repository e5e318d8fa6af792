#include "game/ai/AiTankBase.h"

#include <cfloat>

#include "engine/core/Matrix.h"
#include "engine/render/Frame.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/units/GroundVehicle.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"

// ---- The frame

bool CAiTankBase::Update() {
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
            if (AttackMode == kEngagedMode) {
                AttackStep();
            }
            break;
        default:
            break;
    }
    HandControlToUnit();
    return true;
}

// ---- Orders

bool CAiTankBase::HandleOrder(const CMessage& order) {
    LastOrder = order;
    switch (order.Code) {
        case kMsgFormation:
            OrderState = kAiFormation;
            SetFormationGoal();
            MovePhase = kPhaseTurn;
            break;
        case kMsgRoute:
            StartRoute(order);
            break;
        case kMsgStop: OrderState = kAiHold; break;
        case kMsgRetreat: OrderState = kAiRetreat; break;
        case kMsgAttack:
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
        default: break;
    }
    return true;
}

// ---- Thinking

void CAiTankBase::Think() {
    if (m_traits.choice != TargetChoice::None) {
        if (CUnit* candidate = FindCandidate()) {
            if (m_traits.choice == TargetChoice::AlwaysEngage || AiSetting > 0) {
                Engage(candidate, false);
                return;
            }
            CUnit* attacker = FindKnownAttacker();
            if (attacker && AiSetting == 0) {
                // Returns fire; a standing order stays and the attack becomes a task on top of it.
                Engage(attacker, OrderState != kAiNone);
                return;
            }
        }
    }
    CheckHeading();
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

CUnit* CAiTankBase::FindCandidate() const {
    if (!Unit) {
        return nullptr;
    }
    const UnitContact* contacts = Unit->GetContacts();
    CUnit* nearest = nullptr;
    float best = FLT_MAX;
    for (int32_t i = 0; i < kMaxUnits; ++i) {
        const UnitContact& entry = contacts[i];
        CUnit* other = entry.Unit;
        if (!other || other->GetSide() == Side || other->GetType() == kUnitMapObject) {
            continue;
        }
        if (entry.AttackedBy) {
            return other;
        }
        if (entry.Detected && entry.Distance < best) {
            best = entry.Distance;
            nearest = other;
        }
    }
    return nearest;
}

CUnit* CAiTankBase::FindKnownAttacker() const {
    const UnitContact* contacts = Unit->GetContacts();
    CUnit* attacker = nullptr;
    for (int32_t i = 0; i < kMaxUnits; ++i) {
        const UnitContact& entry = contacts[i];
        if (entry.Unit && entry.KnownToSquad && entry.AttackedBy && entry.Unit->GetSide() != Side) {
            attacker = entry.Unit;
        }
    }
    return attacker;
}

void CAiTankBase::CheckHeading() {
    if (OrderState != kAiRoute || MovePhase != kPhaseDrive || !Unit) {
        return;
    }
    const CVector3& p = Unit->GetPosition();
    CVector3 d(Goal.x - p.x, 0.0f, Goal.z - p.z);
    if (d.LengthSq() == 0.0f) {
        return;  // on the goal: no heading to keep
    }
    d.Normalize();
    const float lateral = d.Dot(Unit->GetRight());
    if (!(lateral > -kOnCourse && lateral < kOnCourse)) {
        MovePhase = kPhaseTurn;
    }
}

// ---- Attacking

void CAiTankBase::AttackStep() {
    if (!TargetAlive()) {
        OrderState = kAiNone;  // the target and the attack mode stay
        return;
    }
    if (m_traits.armed) {
        const CVector3& p = Unit->GetPosition();
        const CVector3& t = TargetUnit->GetPosition();
        const CBattleMap* map = World->GetMap();
        int32_t col = 0;
        int32_t row = 0;
        if (map && !IsAirUnit(*TargetUnit) &&
            map->FindBlockedCell(CBattleMap::CellIndex(p.x), CBattleMap::CellIndex(p.z), CBattleMap::CellIndex(t.x),
                                 CBattleMap::CellIndex(t.z), &col, &row)) {
            return;  // a building between: waits with everything at rest
        }
    }
    if (Unit->GetRadarState() == 0) {
        Control.RadarToggle = 1;
    }
    Unit->SetTarget(TargetUnit);
    if (!m_traits.armed || !AimTurret()) {
        return;
    }
    const int32_t slot = SelectWeapon();
    if (slot < 0) {
        return;
    }
    CWeapon* weapon = Unit->GetWeapon(slot);
    if (weapon->GetReady() != kWeaponRaised || weapon->IsFiring() || !Fires(*weapon)) {
        return;  // a weapon being raised is only selected
    }
    if (weapon->CheckLineOfFire()) {
        Control.Fire = 1;
    } else {
        Control.Strafe = 1.0f;  // a squad mate in the way: the turret turns on
    }
}

bool CAiTankBase::IsAirUnit(const CUnit& unit) {
    return unit.GetType() >= kFirstAirType && unit.GetType() <= kLastAirType;
}

bool CAiTankBase::TargetAlive() const {
    if (!Unit || !TargetUnit || !TargetUnit->IsAlive()) {
        return false;
    }
    const int32_t index = World->GetUnitIndex(TargetUnit);
    return index >= 0 && index < kMaxUnits;
}

bool CAiTankBase::AimTurret() {
    // A vehicle without a turret cannot bring a gun to bear.
    const auto* vehicle = dynamic_cast<const CGroundVehicle*>(Unit);
    const CFrame* turret = vehicle ? vehicle->GetTurretFrame() : nullptr;
    if (!turret) {
        return false;
    }
    const CMatrix& m = turret->GetWorldMatrix();
    const CVector3& t = TargetUnit->GetPosition();
    CVector3 u(t.x - m.Get(4, 1), t.y - m.Get(4, 2), t.z - m.Get(4, 3));
    if (u.LengthSq() == 0.0f) {
        return false;  // the target stands in the turret: no direction to aim along
    }
    u.Normalize();
    const float s = u.x * m.Get(1, 1) + u.y * m.Get(1, 2) + u.z * m.Get(1, 3);
    const float ahead = u.x * m.Get(3, 1) + u.y * m.Get(3, 2) + u.z * m.Get(3, 3);
    if (ahead < 0.0f && s >= -kTurretOnTarget && s <= kTurretOnTarget) {
        // The target lies behind the turret, in line with it: turn away from the wrong bearing.
        Control.Strafe = s > 0.0f ? 1.0f : -1.0f;
        return false;
    }
    if (s < -kTurretOnTarget) {
        Control.Strafe = -1.0f;
        return false;
    }
    if (s > kTurretOnTarget) {
        Control.Strafe = 1.0f;
        return false;
    }
    return true;
}

int32_t CAiTankBase::SelectWeapon() {
    const float distance = Unit->GetContacts()[World->GetUnitIndex(TargetUnit)].Distance;
    for (int32_t slot = 0; slot < kWeaponSlots; ++slot) {
        const CWeapon* weapon = Unit->GetWeapon(slot);
        if (weapon && weapon->GetAmmo() > 0 && weapon->GetData().Range >= distance) {
            Control.WeaponSelect[slot] = 1;
            return slot;
        }
    }
    return -1;
}

bool CAiTankBase::Fires(const CWeapon& weapon) const {
    switch (weapon.GetType()) {
        case kWeaponTankCannon: return true;
        case kWeaponBodyMissile: return weapon.GetAimMode() == kAimTarget;
        case kWeaponBodyMachineGun: return m_traits.firesMachineGun;
        default: return false;
    }
}

#include "game/ai/AiCombatHeri.h"

#include <cmath>

#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/units/Unit.h"
#include "game/units/VectorOps.h"

namespace {

CVector3 HeriMinus(const CVector3& a, const CVector3& b) { return CVector3(a.x - b.x, a.y - b.y, a.z - b.z); }

}  // namespace

CAiCombatHeri::CAiCombatHeri(CBattleWorld* world) : CAiBase(world) { AttackMode = kHeriRun; }

// ---- The frame

bool CAiCombatHeri::Update() {
    Control = ControlBlock{};
    if (Unit && AltitudeOffset == kUnmeasured) {
        const CVector3& p = Unit->GetPosition();
        AltitudeOffset = p.y - CellHeight(p.x, p.z);
    }
    if (CountThink()) {
        Think();
    }
    switch (TaskState) {
        case kDetourTask:
            MoveStep();
            break;
        case kAttackTask:
            AttackModeStep();
            break;
        case kAiNone:
            switch (OrderState) {
                case kAiFormation:
                case kAiRoute:
                case kAiEscort:
                    MoveStep();
                    break;
                case kAiHold:
                    HoldStep();
                    break;
                case kAiAttack:
                    AttackModeStep();
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    HandControlToUnit();
    return true;
}

void CAiCombatHeri::AttackModeStep() {
    switch (AttackMode) {
        case kHeriCeaseFire: CeaseFire(); break;
        case kHeriSnipe: SnipeStep(); break;
        case kHeriRun: AttackStep(); break;
        default: break;  // holding: the order stays and nothing is done
    }
}

float CAiCombatHeri::CellHeight(float x, float z) const {
    const CBattleMap* map = World->GetMap();
    if (!map) {
        return 0.0f;
    }
    MapCell cell{};
    return map->GetCell(x, z, &cell) ? float(cell.Height) : map->GetGroundHeight(x, z);
}

// ---- Orders

bool CAiCombatHeri::HandleOrder(const CMessage& order) {
    LastOrder = order;
    const int32_t p = order.Param;
    switch (order.Code) {
        case kMsgFormation:
            OrderState = kAiFormation;
            RoutePoints[0] = CVector3();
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
            TargetUnit = World->GetUnitAt(p);
            if (Unit) {
                Unit->SetTarget(TargetUnit);
            }
            ResetAttackMode();
            break;
        case kMsgEscort:
            OrderState = kAiEscort;
            EscortedUnit = World->GetUnitAt(p);
            RoutePoints[0] = CVector3();
            SetEscortGoal();
            MovePhase = kPhaseTurn;
            break;
        case kMsgDefend: OrderState = kAiDefend; break;
        case kMsgAttackMode:
            if (p >= 0 && p <= 3) {
                WeaponPreference = p;
            } else if (p == 4) {
                AttackMode = kHeriSnipe;
            } else if (p == 5) {
                AttackMode = kHeriHoldA;
            } else if (p == 6) {
                AttackMode = kHeriHoldB;
            } else if (p == 7) {
                AttackMode = kHeriCeaseFire;
            }
            break;
        case kMsgRadar: OrderState = kAiRadar; break;
        case kMsgJamming: OrderState = kAiJamming; break;
        case kMsgSupply: OrderState = kAiSupply; break;
        default: break;
    }
    return true;
}

void CAiCombatHeri::FlyToUnit(CUnit* unit) {
    SetSinglePointRoute(unit->GetPosition());
    SetRouteGoal();
    MovePhase = kPhaseTurn;
}

bool CAiCombatHeri::ResetAttackMode() {
    if (AttackMode >= 2 && AttackMode <= 8) {
        AttackMode = kHeriRun;
    }
    return true;
}

bool CAiCombatHeri::CeaseFire() {
    OrderState = kAiNone;
    return true;
}

bool CAiCombatHeri::SetAxis(int32_t axis, float value) {
    switch (axis) {
        case kAxisMove: Control.Forward = value; break;
        case kAxisTurn: Control.Turn = value; break;
        case kAxisSide: Control.Strafe = value; break;
        default: break;
    }
    return true;
}

// ---- Goals

void CAiCombatHeri::SetGoalAt(const CVector3& place) {
    Goal = CVector3(place.x, 0.0f, place.z);
    DetourFlag = 0;
}

bool CAiCombatHeri::SetRouteGoal() {
    SetGoalAt(GetRoutePoint(RouteIndex));
    return true;
}

bool CAiCombatHeri::SetFormationGoal() {
    DetourFlag = 0;
    if (!Unit) {
        return true;
    }
    const CUnit* leader = GetLeaderUnit();
    if (!leader) {
        SetGoalAt(Unit->GetPosition());  // nobody to keep station on: stay
        return true;
    }
    const CVector3 l = leader->GetPosition();
    const CVector3 r = Times(leader->GetRight(), kFormationSpacing);
    const CVector3 f = Times(leader->GetFront(), kFormationSpacing);
    RoutePoints[0] = l;
    switch (GetSlotIndex()) {
        case 1: SetGoalAt(Plus(l, r)); break;
        case 2: SetGoalAt(HeriMinus(HeriMinus(l, r), f)); break;
        case 3: SetGoalAt(HeriMinus(Plus(l, Times(r, 2.0f)), f)); break;
        default: SetGoalAt(Unit->GetPosition()); break;
    }
    return true;
}

bool CAiCombatHeri::SetEscortGoal() {
    DetourFlag = 0;
    if (!Unit) {
        return true;
    }
    if (!EscortedUnit) {
        SetGoalAt(Unit->GetPosition());  // nobody to escort: hover here
        return true;
    }
    const CVector3 e = EscortedUnit->GetPosition();
    const CVector3 r = Times(EscortedUnit->GetRight(), kEscortSpacing);
    const CVector3 f = Times(EscortedUnit->GetFront(), kEscortSpacing);
    switch (GetSlotIndex()) {
        case 0: SetGoalAt(Plus(HeriMinus(e, r), f)); break;
        case 1: SetGoalAt(Plus(Plus(e, r), f)); break;
        case 2: SetGoalAt(HeriMinus(HeriMinus(e, r), f)); break;
        default: SetGoalAt(HeriMinus(Plus(e, r), f)); break;
    }
    return true;
}

float CAiCombatHeri::LateralToGoal() const {
    const CVector3& p = Unit->GetPosition();
    CVector3 d(Goal.x - p.x, 0.0f, Goal.z - p.z);
    if (d.LengthSq() == 0.0f) {
        return 0.0f;  // on the goal: no heading to keep
    }
    d.Normalize();
    return d.Dot(Unit->GetRight());
}

// ---- Flying

bool CAiCombatHeri::MoveStep() {
    if (!Unit) {
        return true;
    }
    const float dist = GoalDistance();
    switch (MovePhase) {
        case kPhaseEnded:
        case kPhaseIdle:
            SetAxis(kAxisMove, 0.0f);
            SetAxis(kAxisTurn, 0.0f);
            break;
        case kPhaseDrive: FlyStep(dist); break;
        case kPhaseTurn: TurnStep(dist); break;
        default: break;
    }
    return true;
}

void CAiCombatHeri::FlyStep(float dist) {
    const bool ahead = TaskState == kAiNone;
    if (ahead && OrderState == kAiFormation) {
        if (dist >= kFormationArrival) {
            SetAxis(kAxisMove, 1.0f);
            SetAxis(kAxisTurn, 0.0f);
        } else {
            MovePhase = kPhaseTurn;  // arrived: align with the leader
        }
    } else if (ahead && OrderState == kAiRoute) {
        if (dist >= kArrival) {
            SetAxis(kAxisMove, 1.0f);
            SetAxis(kAxisTurn, 0.0f);
            KeepRouteHeight();
        } else {
            PassRoutePoint(true);
        }
    } else if (ahead && OrderState == kAiEscort) {
        if (dist >= kArrival) {
            SetAxis(kAxisMove, 1.0f);
            SetAxis(kAxisTurn, 0.0f);
        } else {
            MovePhase = kPhaseTurn;
        }
    } else if (TaskState == kDetourTask) {
        if (dist >= kArrival) {
            SetAxis(kAxisMove, 1.0f);
            SetAxis(kAxisTurn, 0.0f);
        } else {
            PassRoutePoint(false);
        }
    }
}

void CAiCombatHeri::KeepRouteHeight() {
    const CVector3& p = Unit->GetPosition();
    const float h = CellHeight(p.x, p.z) + AltitudeOffset - p.y;
    if (h > kRouteHeightBand) {
        Control.Pitch = kClimb;
    } else if (h < -kRouteHeightBand) {
        Control.Pitch = kSink;
    }
}

void CAiCombatHeri::PassRoutePoint(bool report) {
    ++RouteIndex;
    if (report) {
        World->OnWaypointReached(Member);
    }
    if (RouteIndex < RouteCount) {
        SetRouteGoal();
        MovePhase = kPhaseTurn;
    } else if (LoopFlag) {
        RouteIndex = 0;
        SetRouteGoal();
        MovePhase = kPhaseTurn;
    } else {
        MovePhase = kPhaseEnded;
        OrderState = kAiHold;  // a detour leg keeps its task state
        RouteIndex = 0;
    }
}

void CAiCombatHeri::TurnStep(float dist) {
    if (OrderState == kAiFormation && dist < kArrival) {
        // At the place: turn until facing like the leader, then hover.
        const CUnit* leader = GetLeaderUnit();
        if (!leader) {
            return;
        }
        const CVector3& own = Unit->GetFront();
        const CVector3& lead = leader->GetFront();
        if (std::fabs(own.x - lead.x) >= kCourseTolerance || own.z * lead.z < 0.0f) {
            SetAxis(kAxisMove, 0.0f);
            SetAxis(kAxisTurn, 1.0f);
        }
        return;
    }
    if (OrderState == kAiEscort && dist < kArrival) {
        return;  // hovers at the escort place
    }
    TurnTowardGoal();
}

void CAiCombatHeri::TurnTowardGoal() {
    const CVector3& p = Unit->GetPosition();
    CVector3 d(Goal.x - p.x, 0.0f, Goal.z - p.z);
    if (d.LengthSq() == 0.0f) {
        // Already over the goal: nothing to face; the flying step takes the arrival.
        TurningFlag = 0;
        MovePhase = kPhaseDrive;
        return;
    }
    d.Normalize();
    const float s = d.Dot(Unit->GetRight());
    const float f = d.Dot(Unit->GetFront());
    const bool facing = std::fabs(s) < kFineCourseTolerance && f >= 0.0f;
    const bool crossed = s * LastLateral < 0.0f && TurningFlag != 0 && f >= 0.0f;
    if (facing || crossed) {
        TurningFlag = 0;
        MovePhase = kPhaseDrive;
        SetAxis(kAxisMove, 1.0f);
        SetAxis(kAxisTurn, 0.0f);
    } else {
        LastLateral = s;
        TurningFlag = 1;
        SetAxis(kAxisMove, 0.0f);
        SetAxis(kAxisTurn, s <= 0.0f ? -1.0f : 1.0f);
    }
}

/*
 * Turns orders into a goal and a movement phase, and the phase into stick inputs for one frame.
 * HandleOrder sets OrderState and MovePhase; MoveStep then measures the distance to the goal and
 * runs the fly or turn step, which writes to the shared Control block. BeginFrame clears that
 * block, so it has to run before the steps of a frame. TaskState lies over OrderState: while a
 * task is set, FlyStep ignores the standing order and flies only a detour leg.
 */
#include "game/ai/AiCombatHeri.h"

#include <cmath>

#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/units/Unit.h"

CAiCombatHeri::CAiCombatHeri(CBattleWorld* world) : CAiBase(world, kStraightGoals) { AttackMode = kHeriRun; }

// ---- The frame

void CAiCombatHeri::BeginFrame() {
    // No input survives into the next frame, so a step that wants thrust, turn or fire to go on
    // must set it again.
    Control = ControlBlock{};
    // The exact float comparison works because the field starts out holding this very constant. A
    // unit first seen at y 30 over a cell of height 10 gets an offset of 20 and keeps it.
    if (Unit && AltitudeOffset == kUnmeasured) {
        const CVector3& p = Unit->GetPosition();
        AltitudeOffset = p.y - CellHeight(p.x, p.z);
    }
}

bool CAiCombatHeri::MovesIn(int32_t state) const {
    return state == kAiFormation || state == kAiRoute || state == kAiEscort;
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
    // Without a map the height is 0, so an offset measured then is the unit's plain y.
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
        case kMsgAttack:
            TakeCommonOrder(order);
            ResetAttackMode();
            break;
        case kMsgEscort:
            OrderState = kAiEscort;
            EscortedUnit = World->GetUnitAt(p);
            RoutePoints[0] = CVector3();
            SetEscortGoal();
            MovePhase = kPhaseTurn;
            break;
        case kMsgAttackMode:
            // Values 0 to 3 change only the weapon preference. Values 4 to 7 map to modes 1, 9, 10
            // and 0, and other values are ignored.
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
        default: TakeCommonOrder(order); break;
    }
    return true;
}

// Uses the unit's position at the time of the call, so a moving unit is followed only by calling
// again. The caller sets the order or task state that makes FlyStep fly the leg.
void CAiCombatHeri::FlyToUnit(CUnit* unit) {
    SetSinglePointRoute(unit->GetPosition());
    SetRouteGoal();
    MovePhase = kPhaseTurn;
}

bool CAiCombatHeri::ResetAttackMode() {
    // Cease-fire (0), snipe (1) and the two holds (9 and 10) lie outside the range and survive a
    // new target.
    if (AttackMode >= 2 && AttackMode <= 8) {
        AttackMode = kHeriRun;
    }
    return true;
}

bool CAiCombatHeri::CeaseFire() {
    // Only the order is dropped. AttackMode stays as it is, and while it is kHeriCeaseFire Think
    // picks no target.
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

// ---- Flying

void CAiCombatHeri::MoveStep() {
    if (!Unit) {
        return;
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
}

void CAiCombatHeri::FlyStep(float dist) {
    const bool ahead = TaskState == kAiNone;
    if (ahead && OrderState == kAiFormation) {
        // The drive ends below 2, but TurnStep aligns with the leader only below 1: at 1.5 it
        // still turns toward the goal.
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
        // Unlike a route order, a detour leg gets no height upkeep.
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
    // Positive when the unit is too low. With cell height 10, offset 20 and y 28.5 the result is
    // 1.5, above the band of 1, so the pitch becomes -0.1, which climbs. Inside the band the pitch
    // is left as it was.
    const float h = CellHeight(p.x, p.z) + AltitudeOffset - p.y;
    if (h > kRouteHeightBand) {
        Control.Pitch = kClimb;
    } else if (h < -kRouteHeightBand) {
        Control.Pitch = kSink;
    }
}

void CAiCombatHeri::PassRoutePoint(bool report) {
    // Goals are never steering points here: every arrival passes a route point.
    if (!AdvanceRoute(report)) {
        // kPhaseEnded makes MoveStep hold thrust and turn at zero until an order or Think sets
        // another phase.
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
        // Comparing x alone would also accept the mirrored heading: fronts (0.5, 0.87) and (0.5,
        // -0.87) agree in x, and only the negative product of the z values tells them apart.
        if (std::fabs(own.x - lead.x) >= kCourseTolerance || own.z * lead.z < 0.0f) {
            SetAxis(kAxisMove, 0.0f);
            SetAxis(kAxisTurn, 1.0f);
        }
        return;
    }
    if (OrderState == kAiEscort && dist < kArrival) {
        return;  // hovers at the escort place
    }
    // A true result starts the thrust in this same frame and puts the turn input back to zero.
    if (TurnTowardGoal()) {
        SetAxis(kAxisMove, 1.0f);
        SetAxis(kAxisTurn, 0.0f);
    }
}

/*
 * Joins three flows around the local player's unit. Input arrives through SetInput and SetToggles,
 * which fill the control block, change the target and start countdowns for squad mates; received
 * orders arrive through HandleOrder, which stores what must be tracked and writes the console
 * lines. Update then checks the stored orders for completion, runs the countdowns down and hands
 * the control block to the unit. Console, map mode, member and unit may each be absent, and the
 * helpers that reach for them check this first.
 */
#include "game/battle/PlayerController.h"

#include <algorithm>

#include "engine/core/MathTable.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MissionData.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/interface/ConsoleSystem.h"
#include "game/interface/MapMode.h"
#include "game/shell/InputRecorder.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"
#include "platform/encoding/Encoding.h"

namespace {

// Order lines of the objective panel.
constexpr int32_t kLineRadar = 0;
constexpr int32_t kLineAttackMode = 1;
// Movement, attack, escort, scan and similar orders share this line, so the newest one overwrites
// the text of the one before.
constexpr int32_t kLineTask = 2;

// A scan order counts as done once the contact's ScanProgress reaches this value.
constexpr int32_t kScanComplete = 1000;

// The slots of the three other members, ascending.
void OtherSlots(int32_t own, int32_t others[3]) {
    // With four slots and own slot 1 the result is 0, 2, 3; the bound on n protects the array when
    // own matches no slot.
    int n = 0;
    for (int32_t slot = 0; slot < kSquadSlots && n < 3; ++slot) {
        if (slot != own) {
            others[n++] = slot;
        }
    }
}

// Takes the mode numbers of the order message, which differ from MemberAttackMode: sniping is 5
// here and 1 there. Null for an unlisted mode such as 4, and the caller then leaves the line as it
// was.
const char* AttackModeText(int32_t mode) {
    switch (mode) {
    case 0: return SJIS("通常攻撃");
    case 1: return SJIS("接近戦重視");
    case 2: return SJIS("中距離戦重視");
    case 3: return SJIS("長距離戦重視");
    case 5: return SJIS("狙撃");
    case 6: return SJIS("地雷散布");
    case 7: return SJIS("攻撃停止");
    default: return nullptr;
    }
}

}  // namespace

CPlayerController::CPlayerController(CBattleWorld* world) : CUnitController(world) {
    // Neither console nor map mode is attached yet, so this resets only the tracked orders.
    ClearOrders();
}

// ---- orders received -------------------------------------------------------------------

bool CPlayerController::HandleOrder(const CMessage& order) {
    // Kept for every code, including those the switch ignores.
    LastOrder = order;
    switch (order.Code) {
    case kMsgNone:
        if (Console) {
            Console->GetObjectivePanel()->ClearOrderLine(kLineTask);
        }
        break;
    case kMsgRadio: ShowRadioChain(order.Param); break;
    case kMsgPrimaryAchieved:
        if (Console) {
            Console->GetObjectivePanel()->AchievePrimary(order.Param);
        }
        break;
    case kMsgSecondaryAchieved:
        if (Console) {
            Console->GetObjectivePanel()->AchieveSecondary(order.Param);
        }
        break;
    case kMsgFormation:
        // Drops the tracked route and targets first; otherwise an older order could later mark
        // this new line as achieved.
        ClearOrders();
        SetOrderLine(kLineTask, SJIS("フォーメーションに戻る"));
        ClearOwnRoute();
        break;
    case kMsgRoute: TakeRoute(order); break;
    case kMsgStop:
        ClearOrders();
        RouteCount = 0;
        SetOrderLine(kLineTask, SJIS("停止"));
        ClearOwnRoute();
        HideMarker();
        break;
    // Retreat, defend, jamming and supply change only the text; a route or target already tracked
    // stays tracked.
    case kMsgRetreat: SetOrderLine(kLineTask, SJIS("退却")); break;
    case kMsgAttack:
        ClearOrders();
        // A negative index gives null, so the line is shown but TrackTargets has nothing to
        // follow.
        AttackTarget = UnitOfIndex(order.Param);
        SetOrderLine(kLineTask, SJIS("ターゲットを攻撃"));
        ClearOwnRoute();
        break;
    case kMsgEscort:
        ClearOrders();
        SetOrderLine(kLineTask, SJIS("ターゲットを護衛"));
        ClearOwnRoute();
        break;
    case kMsgDefend: SetOrderLine(kLineTask, SJIS("防御")); break;
    case kMsgAttackMode:
        if (const char* text = AttackModeText(order.Param)) {
            SetOrderLine(kLineAttackMode, text);
        }
        break;
    case kMsgRadar:
        // 0 asks for the radar on and 1 for it off; other values leave a waiting radar order
        // untouched. ClearOrders does not reset RadarOrder either, so it outlives new movement
        // orders.
        if (order.Param == 0 || order.Param == 1) {
            RadarOrder = order.Param;
            SetOrderLine(kLineRadar, order.Param == 0 ? SJIS("レーダーＯＮ") : SJIS("レーダーＯＦＦ"));
        }
        break;
    case kMsgJamming: SetOrderLine(kLineTask, SJIS("ジャミング")); break;
    case kMsgScan:
        ClearOrders();
        ScanTarget = UnitOfIndex(order.Param);
        SetOrderLine(kLineTask, SJIS("ターゲットをスキャンニング"));
        break;
    case kMsgProbe:
        ClearOrders();
        SetOrderLine(kLineTask, SJIS("プローブを設置"));
        // Must follow ClearOrders, which hides the marker.
        ShowMarker(order.Route[0].Position);
        ClearOwnRoute();
        break;
    case kMsgSupply: SetOrderLine(kLineTask, SJIS("補給")); break;
    default: break;
    }
    return true;
}

// The count of points to reach is the order's parameter, whatever it is, and the player walks
// the order's five points once (a looping route too): a count past them is reached at the last
// point, which stays in place as the points move down.
void CPlayerController::TakeRoute(const CMessage& order) {
    // Has to come first because it zeroes RouteCount and hides the marker, both of which are set
    // below.
    ClearOrders();
    RouteCount = order.Param;
    std::copy_n(order.Route, kRoutePoints, Route);
    if (const CBattleMap* map = World ? World->GetMap() : nullptr) {
        for (RoutePoint& point : Route) {
            // Heights are replaced by the ground height in the controller's own copy, which feeds
            // the marker; the map mode below receives the order's points unchanged.
            point.Position.y = map->GetGroundHeight(point.Position.x, point.Position.z);
        }
    }
    SetOrderLine(kLineTask, SJIS("ルートに沿って移動"));
    ClearOwnRoute();
    if (m_mapMode && Member) {
        m_mapMode->GetRoutes()->SetRoute(Member->GetSlot(), order.Param, order.Route);
    }
    ShowMarker(Route[0].Position);
}

void CPlayerController::ShowRadioChain(int32_t first) {
    const CMissionData* data = World ? World->GetMissionData() : nullptr;
    if (!data || !Console) {
        return;
    }
    // A chain visits each line at most once in length, so a looping chain still ends.
    int32_t index = first;
    for (int32_t lines = 0; lines < data->GetRadioCount(); ++lines) {
        const RadioMessage* message = data->GetRadioMessage(index);
        if (!message) {
            break;
        }
        // The extra zeroed byte ends the string even when the message fills its whole text field.
        char text[sizeof(message->Text) + 1] = {};
        std::copy_n(message->Text, sizeof(message->Text), text);
        Console->GetMessageLog()->AddLine(text);
        index = message->Next;
    }
}

CUnit* CPlayerController::UnitOfIndex(int32_t index) const {
    // Negative indices stand for no unit and never reach the world.
    return index >= 0 && World ? World->GetUnitAt(index) : nullptr;
}

// Leaves the order line, RadarOrder and the squad mates' pending orders alone; callers write the
// new line text afterwards.
void CPlayerController::ClearOrders() {
    RouteCount = 0;
    AttackTarget = nullptr;
    ScanTarget = nullptr;
    HideMarker();
    ClearOwnRoute();
}

// ---- per-frame step --------------------------------------------------------------------

bool CPlayerController::Update() {
    // Tracking runs before the control block is handed over, so it judges the unit as the previous
    // step left it.
    TrackRoute();
    TrackTargets();
    TrackRadarOrder();
    for (int32_t slot = 0; slot < kSquadSlots; ++slot) {
        SendDelayedOrders(slot);
    }
    // Runs again each frame while there is no target, so an enemy is picked up as soon as it
    // becomes known to the squad.
    if (Unit && !Unit->GetTarget()) {
        SelectTarget(kSelectNearestEnemy);
    }
    if (Unit) {
        // Control keeps its last contents between SetInput calls, so a frame without new input
        // repeats the previous block.
        Unit->SetControl(&Control);
    }
    return true;
}

void CPlayerController::TrackRoute() {
    if (RouteCount <= 0 || !Unit) {
        return;
    }
    const CVector3& at = Unit->GetPosition();
    const float dx = Route[0].Position.x - at.x;
    const float dz = Route[0].Position.z - at.z;
    // Only the horizontal distance counts. Offsets of 1.8 and 2.0 give about 2.7 and reach the
    // point; 3 and 0 give 3.0 and do not.
    if (FastSqrt(dx * dx + dz * dz) >= kWaypointReach) {
        return;
    }
    // The points move down one place, so Route[0] is the next goal. With points A, B and a count
    // of 2, reaching A puts B in front with 1 left, and reaching B ends the route. At most one
    // point is taken per frame.
    std::copy(Route + 1, Route + kRoutePoints, Route);
    --RouteCount;
    if (World) {
        World->OnWaypointReached(Member);
    }
    if (RouteCount > 0) {
        ShowMarker(Route[0].Position);
    } else {
        AchieveOrderLine(kLineTask);
        HideMarker();
    }
}

void CPlayerController::TrackTargets() {
    // The target's death completes the attack order; the pointer is dropped so that the line is
    // marked only once.
    if (AttackTarget && !AttackTarget->IsAlive()) {
        AchieveOrderLine(kLineTask);
        AttackTarget = nullptr;
    }
    if (ScanTarget && Unit && World) {
        const int32_t index = World->GetUnitIndex(ScanTarget);
        // The contact table is indexed by the world's unit index, hence the range check before the
        // lookup.
        if (index >= 0 && index < kMaxUnits && Unit->GetContacts()[index].ScanProgress >= kScanComplete) {
            AchieveOrderLine(kLineTask);
            ScanTarget = nullptr;
        }
    }
}

void CPlayerController::TrackRadarOrder() {
    if (!Unit) {
        return;
    }
    const bool on = Unit->GetRadarState() != 0;
    // An order to switch on also counts as done for a unit without radar range, which could never
    // fulfil it. The idle value -1 matches neither case.
    const bool done = (RadarOrder == 0 && (Unit->GetParam()->RadarRange == 0.0f || on)) || (RadarOrder == 1 && !on);
    if (done) {
        AchieveOrderLine(kLineRadar);
        RadarOrder = -1;
    }
}

void CPlayerController::SendDelayedOrders(int32_t slot) {
    const CSquad* squad = Member ? Member->GetSquad() : nullptr;
    // An empty slot returns before the countdown, so its delays stand still until a member is
    // there.
    if (!squad || !squad->GetMember(slot)) {
        return;
    }
    PendingMemberOrder& pending = MemberOrders[slot];
    // Idle is -1 and fails the first test. A delay of 60 is sent in the 60th Update after the key
    // press, and setting it back to -1 prevents a second send.
    if (pending.MoveDelay > 0 && --pending.MoveDelay == 0) {
        if (pending.MoveOrder == kMoveFormation) {
            // The order and formation are read at expiry, so a change made during the countdown is
            // what gets sent.
            SendToMember(slot, kMsgFormation, squad->GetFormation(), kIssuerPlayer);
        } else if (pending.MoveOrder == kMoveRoute) {
            SendToMember(slot, kMsgRoute, 0, kIssuerPlayer);
        } else if (pending.MoveOrder == kMoveStop) {
            SendToMember(slot, kMsgStop, 0, kIssuerPlayer);
        }
        pending.MoveDelay = -1;
    }
    // Translates the member modes 0, 1 and 3 into the message modes 0, 5 and 7.
    if (pending.ModeDelay > 0 && --pending.ModeDelay == 0) {
        if (pending.AttackMode == kModeNormal) {
            SendToMember(slot, kMsgAttackMode, 0, kIssuerPlayer);
        } else if (pending.AttackMode == kModeSniping) {
            SendToMember(slot, kMsgAttackMode, 5, kIssuerPlayer);
        } else if (pending.AttackMode == kModeHoldFire) {
            SendToMember(slot, kMsgAttackMode, 7, kIssuerPlayer);
        }
        pending.ModeDelay = -1;
    }
}

// ---- the player's input ----------------------------------------------------------------

bool CPlayerController::SetInput(const ActionState& actions) {
    // The battle keys below read RangeCycle and RadarToggle from this block, so it must be built
    // first.
    Control = ControlFromActions(actions, Unit);
    RunBattleKeys(actions);
    return true;
}

void CPlayerController::RunBattleKeys(const ActionState& actions) {
    // When both keys are down the enemy key wins.
    if (actions.actions[kActTargetEnemy]) {
        SelectTarget(kSelectNextEnemy);
    } else if (actions.actions[kActTargetFriend]) {
        SelectTarget(kSelectNextFriend);
    }
    CRadarPanel* radar = Console ? Console->GetRadarPanel() : nullptr;
    if (radar && Control.RangeCycle) {
        const int32_t mode = radar->GetRangeMode();
        if (mode >= 0 && mode <= 2) {
            // Steps 0, 1, 2 and back to 0; a mode outside that range is left unchanged.
            radar->SetRangeMode((mode + 1) % 3);
        }
    }
    if (radar && Control.RadarToggle) {
        // The lamp shows the state the toggle leads to: lit if the unit has a radar that is off
        // now, dark otherwise.
        radar->SetRadarLamp(Unit && Unit->GetParam()->RadarRange > 0.0f && !Unit->GetRadarState());
    }
    if (Unit) {
        Unit->AdjustZoom(actions.wheel);
    }
}

bool CPlayerController::IsEnemy(const CUnit* other) const {
    // Needs both units; callers check Unit or obtain the target from it first.
    return other->GetSide() != Unit->GetSide();
}

bool CPlayerController::IsCandidate(const UnitContact& entry) const {
    return entry.Unit && entry.Unit != Unit && entry.KnownToSquad;
}

void CPlayerController::SelectTarget(int32_t mode) {
    if (!Unit) {
        return;
    }
    const UnitContact* contacts = Unit->GetContacts();
    CUnit* chosen = nullptr;
    if (mode == kSelectNearestEnemy) {
        int best = -1;
        for (int i = 0; i < kMaxUnits; ++i) {
            const UnitContact& e = contacts[i];
            // The strict comparison keeps the lower index when two enemies are equally far.
            if (IsCandidate(e) && IsEnemy(e.Unit) && (best < 0 || e.Distance < contacts[best].Distance)) {
                best = i;
            }
        }
        chosen = best >= 0 ? contacts[best].Unit : nullptr;
    } else {
        int start = 0;
        if (CUnit* target = Unit->GetTarget()) {
            for (int i = 0; i < kMaxUnits; ++i) {
                if (contacts[i].Unit == target) {
                    // Starting just behind the current target makes repeated presses walk through
                    // the contacts instead of finding the same unit again.
                    start = (i + 1) % kMaxUnits;
                    break;
                }
            }
        }
        const bool wantEnemy = mode == kSelectNextEnemy;
        // With the target at entry 4 the search runs from 5 to the end and then 0 to 3, stopping
        // short of 4 itself.
        for (int n = 0; n < kMaxUnits - 1 && !chosen; ++n) {
            const UnitContact& e = contacts[(start + n) % kMaxUnits];
            if (IsCandidate(e) && IsEnemy(e.Unit) == wantEnemy) {
                chosen = e.Unit;
            }
        }
    }
    // Without a match this clears the target, and the next Update falls back to the nearest enemy.
    Unit->SetTarget(chosen);
}

// ---- quick orders ----------------------------------------------------------------------

bool CPlayerController::SetToggles(const KeyFlags& keys) {
    if (!Member || !Member->GetSquad()) {
        return true;
    }
    int32_t others[3];
    OtherSlots(Member->GetSlot(), others);
    if (keys.keys[kKeyF]) {
        CycleFormation(others);
    }
    for (int i = 0; i < 3; ++i) {
        // Each squad mate owns a group of four key bytes, starting at 2, 6 and 10: the first
        // orders against the target, the second toggles movement, the third the attack mode.
        if (keys.keys[kKeyF1 + 4 * i]) {
            OrderAgainstTarget(others[i]);
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (keys.keys[kKeyF1 + 4 * i + 1]) {
            ToggleMoveOrder(others[i]);
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (keys.keys[kKeyF1 + 4 * i + 2]) {
            ToggleAttackMode(others[i]);
        }
    }
    return true;
}

void CPlayerController::CycleFormation(const int32_t others[3]) {
    // Indexed by the current formation, giving the cycle 0, 2, 3, 1, 0.
    static constexpr int32_t kNext[4] = {2, 0, 3, 1};
    CSquad* squad = Member->GetSquad();
    const int32_t formation = squad->GetFormation();
    if (formation < 0 || formation > 3) {
        return;
    }
    squad->SetFormation(kNext[formation]);
    for (int i = 0; i < 3; ++i) {
        const CSquadMember* other = squad->GetMember(others[i]);
        // Members busy with another order are not called back; the squad's formation changes all
        // the same.
        if (other && other->GetStatus() == kStatusFollowing) {
            // Unlike the other quick orders, the issuer carries the sender's slot: slot 2 sends
            // kIssuerPlayer + 3.
            SendToMember(others[i], kMsgFormation, kNext[formation], kIssuerPlayer + OwnSlot() + 1);
        }
    }
}

bool CPlayerController::MemberHasUnit(int32_t slot) const {
    // Assumes Member and its squad exist, which SetToggles has checked.
    const CSquadMember* member = Member->GetSquad()->GetMember(slot);
    return member && member->GetUnit();
}

void CPlayerController::OrderAgainstTarget(int32_t slot) {
    CUnit* target = Unit ? Unit->GetTarget() : nullptr;
    if (!target || !MemberHasUnit(slot)) {
        return;
    }
    // Sent at once, without the countdown, and the member's pending record is not changed.
    const int32_t code = IsEnemy(target) ? kMsgAttack : kMsgEscort;
    SendToMember(slot, code, World ? World->GetUnitIndex(target) : -1, kIssuerPlayer);
}

void CPlayerController::ToggleMoveOrder(int32_t slot) {
    if (!MemberHasUnit(slot)) {
        return;
    }
    PendingMemberOrder& pending = MemberOrders[slot];
    // A route also turns into a stop. Each press restarts the delay, so two quick presses send
    // only the final choice.
    pending.MoveOrder = pending.MoveOrder == kMoveStop ? kMoveFormation : kMoveStop;
    pending.MoveDelay = kOrderDelay;
}

void CPlayerController::ToggleAttackMode(int32_t slot) {
    if (!MemberHasUnit(slot)) {
        return;
    }
    PendingMemberOrder& pending = MemberOrders[slot];
    if (pending.AttackMode == kModeNormal) {
        // Sniping is offered only if weapon 1 is a sniper rifle; otherwise the cycle is just
        // normal and hold fire. MemberHasUnit above guarantees the pointers used here.
        const CWeapon* rightHand = Member->GetSquad()->GetMember(slot)->GetUnit()->GetWeapon(1);
        pending.AttackMode = rightHand && rightHand->GetType() == kWeaponSniperRifle ? kModeSniping : kModeHoldFire;
    } else if (pending.AttackMode == kModeSniping) {
        pending.AttackMode = kModeHoldFire;
    } else if (pending.AttackMode == kModeHoldFire) {
        pending.AttackMode = kModeNormal;
    }
    pending.ModeDelay = kOrderDelay;
}

void CPlayerController::SendToMember(int32_t slot, int32_t code, int32_t param, int32_t issuer) {
    const CSquad* squad = Member ? Member->GetSquad() : nullptr;
    if (!World || !squad) {
        return;
    }
    CMessage message;
    message.Code = code;
    message.Issuer = issuer;
    // A bit mask of slots, so slot 3 becomes 8.
    message.Destination = 1 << slot;
    message.Squad = squad->GetIndex();
    message.Param = param;
    message.Target = -1;
    World->SendMessage(squad->GetIndex(), Member->GetSlot(), message);
}

// ---- member records --------------------------------------------------------------------

void CPlayerController::SetMoveOrder(int32_t slot, int32_t order) {
    if (slot >= 0 && slot < kSquadSlots) {
        MemberOrders[slot].MoveOrder = order;
    }
}

int32_t CPlayerController::GetMemberOrder(int32_t slot) const {
    return slot >= 0 && slot < kSquadSlots ? MemberOrders[slot].MoveOrder : 0;
}

int32_t CPlayerController::GetMemberAttackMode(int32_t slot) const {
    return slot >= 0 && slot < kSquadSlots ? MemberOrders[slot].AttackMode : 0;
}

void CPlayerController::SetMemberAttackMode(int32_t slot, int32_t mode) {
    // Slots can come from outside the class, so an invalid one is ignored rather than indexing
    // past the array.
    if (slot >= 0 && slot < kSquadSlots) {
        MemberOrders[slot].AttackMode = mode;
    }
}

const PendingMemberOrder* CPlayerController::GetPendingOrder(int32_t slot) const {
    return slot >= 0 && slot < kSquadSlots ? &MemberOrders[slot] : nullptr;
}

// ---- console and map mode --------------------------------------------------------------

int32_t CPlayerController::OwnSlot() const {
    return Member ? Member->GetSlot() : 0;
}

void CPlayerController::SetOrderLine(int32_t line, const char* text) {
    if (Console) {
        Console->GetObjectivePanel()->SetOrderLine(line, text);
    }
}

void CPlayerController::AchieveOrderLine(int32_t line) {
    if (Console) {
        Console->GetObjectivePanel()->AchieveOrderLine(line);
    }
}

void CPlayerController::ShowMarker(const CVector3& point) {
    if (Console) {
        Console->GetWaypointMarker()->SetPoint(point);
        Console->GetWaypointMarker()->SetVisible(1);
    }
}

void CPlayerController::HideMarker() {
    if (Console) {
        Console->GetWaypointMarker()->SetVisible(0);
    }
}

void CPlayerController::ClearOwnRoute() {
    if (m_mapMode && Member) {
        m_mapMode->GetRoutes()->ClearRoute(Member->GetSlot());
    }
}

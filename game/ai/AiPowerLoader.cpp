/*
 * Turns squad orders into state changes and radio replies, and supplies the frame reset, weapon
 * queries and mode choice that the driving and attack steps build on. HandleOrder either changes
 * the order state itself or passes the order to a helper, which picks the goal and restarts the
 * move phase at turning. Escort, scan and probe orders are checked before the state changes, so
 * one that is turned down leaves the current activity running. BeginFrame has to run before the
 * steps that write Control, because it wipes the block. Spoken answers go through Reply, which
 * tests the unit, and then Report, which tests the mission and squad.
 */
#include "game/ai/AiPowerLoader.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/Random.h"
#include "engine/render/Model.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MissionData.h"
#include "game/battle/SquadMember.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"
#include "platform/encoding/Encoding.h"

namespace {

// The radio lines in UTF-8; indices 25 to 31 are empty.
constexpr const char* kReplyTexts[] = {
    "了解。ターゲットを攻撃します",
    "了解。ターゲットを狙撃します",
    "了解。ターゲットを護衛します",
    "了解。ターゲットをスキャンします",
    "了解。ターゲットをジャミングします",
    "了解。攻撃を中止します",
    "了解。レーダー使用開始します",
    "了解。レーダー使用中止します",
    "了解。フォーメーションに戻ります",
    "了解。フォーメーションを変更します",
    "了解。目標ポイントへ移動します",
    "了解。この場で待機します",
    "了解。プローブを設置します",
    "目標ポイントに到着しました",
    "スキャン完了しました",
    "プローブ設置完了しました",
    "敵 発見",
    "敵に発見されました",
    "攻撃されました",
    "攻撃されました。反撃開始",
    "シールド残量が危険です",
    "撃破されました。脱出します",
    "敵レーダー波を捕捉しました",
    "残弾がありません",
    "プローブがありません",
};
// Must not exceed kReplyCount, since ReplyTable writes this many entries into an array of that
// size; at present it is 25 of 32.
constexpr int32_t kReplyTextCount = int32_t(sizeof kReplyTexts / sizeof kReplyTexts[0]);

struct ReplyTable {
    std::string texts[kReplyCount];
    ReplyTable() {
        for (int32_t i = 0; i < kReplyTextCount; ++i) texts[i] = platform::Utf8ToCp932(kReplyTexts[i]);
    }
};

const ReplyTable& Replies() {
    // Built on first use, so the conversion runs once and the pointers handed out by GetReplyText
    // stay valid between calls.
    static const ReplyTable table;
    return table;
}

// The centre of the unit's model box on the ground (y 0); its position without a model.
CVector3 BoxCentre(const CUnit* unit) {
    const CModel* model = unit->GetModel();
    if (!model) {
        return CVector3(unit->GetPosition().x, 0.0f, unit->GetPosition().z);
    }
    CVector3 corners[8];
    model->GetBoxCorners(corners);
    // Starts from a real corner instead of zero, which would stretch the box to the world origin.
    // Corners spanning x 10 to 30 give a centre of 20.
    float minX = corners[0].x, maxX = corners[0].x, minZ = corners[0].z, maxZ = corners[0].z;
    for (const CVector3& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minZ = std::min(minZ, c.z);
        maxZ = std::max(maxZ, c.z);
    }
    return CVector3((minX + maxX) * 0.5f, 0.0f, (minZ + maxZ) * 0.5f);
}

}  // namespace

CAiPowerLoader::CAiPowerLoader(CBattleWorld* world) : CAiBase(world) { AttackMode = kAttackNormal; }

const char* CAiPowerLoader::GetReplyText(int32_t reply) {
    static const char empty[] = "";
    // The check covers the whole array, so 25 to 31 reach empty table entries while -1 or 32 get
    // the static empty string. The result is never null and can go straight into a format call.
    return reply >= 0 && reply < kReplyCount ? Replies().texts[reply].c_str() : empty;
}

// ---- The frame

void CAiPowerLoader::BeginFrame() {
    const uint8_t rangeCycle = Control.RangeCycle;
    Control = ControlBlock{};
    Control.RangeCycle = rangeCycle;
    // Has to follow the wipe, or the toggle would be cleared before anything could read it.
    RequestRadar();
}

bool CAiPowerLoader::MovesIn(int32_t state) const {
    switch (state) {
        case kAiFormation: case kAiRoute: case kAiEscort: case kAiScan: case kAiProbe: case kAiApproach:
            return true;
        default:
            return false;
    }
}

void CAiPowerLoader::AttackModeStep() {
    // A cease-fire order only sets the mode; the running attack is ended here, on its next step.
    if (AttackMode == kAttackCeaseFire) {
        EndState(kAiAttack);
    } else if (AttackMode == kAttackSnipe) {
        SnipeStep();
    } else if (AttackMode == kAttackNormal) {
        AttackStep();
    }
}

void CAiPowerLoader::RequestRadar() {
    Control.RadarToggle = 0;
    // The control is a toggle and not a level, so it is requested just while the actual state
    // differs from the wanted one. Units with no radar range are left out, whatever state is
    // wanted.
    if (Unit && Unit->GetParam()->RadarRange > 0.0f && Unit->GetRadarState() != RadarWanted) {
        Control.RadarToggle = 1;
    }
}

void CAiPowerLoader::ForgetUnit(const CUnit* unit) {
    CAiBase::ForgetUnit(unit);
    // Think compares these two pointers to tell a new enemy from one already announced. A stale
    // address could match a later unit and suppress its reply.
    if (LastFoundEnemy == unit) {
        LastFoundEnemy = nullptr;
    }
    if (LastAttacker == unit) {
        LastAttacker = nullptr;
    }
}

// ---- Orders

bool CAiPowerLoader::HandleOrder(const CMessage& order) {
    // Stored before the switch, so even an order that is then ignored replaces the previous one.
    LastOrder = order;
    const int32_t p = order.Param;
    switch (order.Code) {
        case kMsgFormation:
            Reply(kReplyFormation);
            SetOrder(kAiFormation);
            // KeepMovementOnCourse compares this point with the leader's position to notice
            // movement, so a point left from an earlier route is dropped first.
            RoutePoints[0] = CVector3();
            SetFormationGoal();
            MovePhase = kPhaseTurn;
            break;
        case kMsgRoute:
            StartReportedRoute(order);
            break;
        case kMsgStop:
            Reply(kReplyHold);
            SetOrder(kAiHold);
            break;
        case kMsgRetreat:
            SetOrder(kAiRetreat);
            break;
        case kMsgAttack:
            // Rounds in any slot are enough. The target is not tested here: a null one is caught
            // by CheckTarget, which ends the attack on the first normal or sniping step.
            if (HasAmmo()) {
                Reply(kReplyAttack);
                StartAttack(World->GetUnitAt(p));
            } else {
                Reply(kReplyNoAmmo);
            }
            break;
        case kMsgEscort:
            // An escort of no unit has nobody to stay with: ignored.
            if (CUnit* escorted = World->GetUnitAt(p)) {
                Reply(kReplyEscort);
                SetOrder(kAiEscort);
                EscortedUnit = escorted;
                RoutePoints[0] = CVector3();
                SetEscortGoal();
                MovePhase = kPhaseTurn;
            }
            break;
        case kMsgDefend:
            SetOrder(kAiDefend);
            break;
        case kMsgAttackMode:
            SetAttackModeOrder(p);
            break;
        case kMsgRadar:
            SetRadarOrder(p);
            break;
        case kMsgJamming:
            Reply(kReplyJamming);
            SetOrder(kAiJamming);
            break;
        case kMsgScan:
            StartScan(order);
            break;
        case kMsgProbe:
            StartProbe(order);
            break;
        case kMsgSupply:
            SetOrder(kAiSupply);
            break;
        default:
            break;
    }
    return true;
}

void CAiPowerLoader::StartReportedRoute(const CMessage& order) {
    if (!TakeRoute(order)) {
        return;
    }
    // Compared before SetOrder changes the state, so a new route given to a unit already on one
    // draws no second reply.
    if (OrderState != kAiRoute) {
        Reply(kReplyRoute);
    }
    SetOrder(kAiRoute);
    SetRouteGoal();
    MovePhase = kPhaseTurn;
}

void CAiPowerLoader::StartAttack(CUnit* target) {
    SetOrderOrTask(kAiAttack);
    TargetUnit = target;
    if (Unit) {
        Unit->SetTarget(target);
    }
    // Also lifts a cease fire, since that mode becomes a normal attack here. Left in place, it
    // would make AttackModeStep end the new attack at once.
    ResetAttackMode();
}

void CAiPowerLoader::StartScan(const CMessage& order) {
    // A scan of no unit has nothing to drive to: ignored.
    CUnit* target = World->GetUnitAt(order.Param);
    if (!target) {
        return;
    }
    if (OrderState != kAiScan || TaskState != kAiScan) {
        Reply(kReplyScan);
    }
    SetOrderOrTask(kAiScan);
    TargetUnit = target;
    if (Unit) {
        Unit->SetTarget(target);
    }
    LendRouteToTask();
    // The goal is fixed at the box centre as it is now; DriveRoute stops well short of it and lets
    // the scan run from there.
    SetSinglePointRoute(BoxCentre(target));
    SetRouteGoal();
    MovePhase = kPhaseTurn;
}

void CAiPowerLoader::StartProbe(const CMessage& order) {
    if (!HasProbe()) {
        // Uses Report directly, so the side and alive tests in Reply do not apply to this message.
        Report(kReplyNoProbe);
        return;
    }
    if (OrderState != kAiProbe || TaskState != kAiProbe) {
        Reply(kReplyProbe);
    }
    SetOrderOrTask(kAiProbe);
    LendRouteToTask();
    // Just the first point of the ordered route is used, as the place for the probe.
    SetSinglePointRoute(order.Route[0].Position);
    SetRouteGoal();
    MovePhase = kPhaseTurn;
}

void CAiPowerLoader::SetAttackModeOrder(int32_t param) {
    switch (param) {
        // These values change the weapon preference and leave the attack mode alone: 0 lets
        // FitsPreference accept close, middle and long weapons, and 1 to 3 narrow it to one class.
        case 0: case 1: case 2: case 3:
            WeaponPreference = param;
            break;
        // Same mode as value 5, but without the radio reply.
        case 4:
            AttackMode = kAttackSnipe;
            break;
        case 5:
            Reply(kReplySnipe);
            AttackMode = kAttackSnipe;
            break;
        case 6:
            AttackMode = kAttackMines;
            break;
        case 7:
            Reply(kReplyCeaseFire);
            AttackMode = kAttackCeaseFire;
            break;
        default:
            break;
    }
}

void CAiPowerLoader::SetRadarOrder(int32_t param) {
    // The parameter is inverted: 0 asks for radar on, any other value for off. Asking for the
    // state already wanted is silent. Just the wish changes here; RequestRadar acts on it.
    if (param == 0 && RadarWanted == 0) {
        RadarWanted = 1;
        Reply(kReplyRadarOn);
    } else if (param != 0 && RadarWanted == 1) {
        RadarWanted = 0;
        Reply(kReplyRadarOff);
    }
}

// ---- Replies and weapons

void CAiPowerLoader::Reply(int32_t reply) {
    if (Unit && Unit->GetSide() == 0 && Unit->IsAlive()) {
        Report(reply);
    }
}

bool CAiPowerLoader::Report(int32_t reply) {
    if (World->GetMissionType() != kMissionSingle || !Squad || World->GetPlayerSquad() != Squad) {
        return true;
    }
    char line[kReplyBytes + 1]{};
    std::snprintf(line, sizeof line, "%s : %s", Member ? Member->GetName() : "", GetReplyText(reply));
    // snprintf cuts by bytes and can leave half of a two-byte CP932 character at the end of a long
    // line, so the text is cut back to a whole character before it is shown.
    World->ShowMessage(std::string(platform::CutAtCharBoundary(line, kReplyBytes)).c_str());
    return true;
}

bool CAiPowerLoader::HasAmmo() const {
    // The unit is tested in the loop condition, so a controller without one reports no ammunition.
    for (int32_t slot = kWeaponSlots - 1; Unit && slot >= 0; --slot) {
        const CWeapon* weapon = Unit->GetWeapon(slot);
        if (weapon && weapon->GetAmmo() > 0) {
            return true;
        }
    }
    return false;
}

bool CAiPowerLoader::HasProbe() const {
    if (!Unit) {
        return false;
    }
    for (int32_t slot = 0; slot < kWeaponSlots; ++slot) {
        const CWeapon* weapon = Unit->GetWeapon(slot);
        if (weapon && weapon->GetType() == kWeaponProbe && weapon->GetAmmo() > 0) {
            return true;
        }
    }
    return false;
}

void CAiPowerLoader::PlaceProbe() {
    if (!Unit) {
        return;
    }
    for (int32_t slot = kWeaponSlots - 1; slot >= 0; --slot) {
        const CWeapon* weapon = Unit->GetWeapon(slot);
        if (weapon && weapon->GetType() == kWeaponProbe && weapon->GetAmmo() > 0) {
            Control.WeaponSelect[slot] = 1;
            // A launcher still firing is selected but not triggered again in this frame.
            if (!weapon->IsFiring()) {
                Control.Fire = 1;
            }
            return;
        }
    }
}

void CAiPowerLoader::PickStrafe(bool draw) {
    SparePick = 0;
    StrafePick = 0;
    if (!draw) {
        return;
    }
    // Both draws always happen, so the generator's sequence does not depend on the values.
    const auto pick = [this] {
        const int32_t value = int32_t(World->GetRandom()->GetRange(0, 2));
        // A value outside the range counts as 0, which AttackStep treats as no strafing; 1 and 2
        // are the two sides.
        return value >= 0 && value <= 2 ? value : 0;
    };
    SparePick = pick();
    StrafePick = pick();
}

void CAiPowerLoader::ResetAttackMode() {
    // Both sniping modes collapse into kAttackSnipe, the one AttackModeStep runs a step for.
    if (AttackMode == kAttackSnipe || AttackMode == kAttackSnipeAlt) {
        AttackMode = kAttackSnipe;
        PickStrafe(true);
    } else if (AttackMode == kAttackMines) {
        PickStrafe(false);
    } else {
        AttackMode = kAttackNormal;
        PickStrafe(true);
    }
}

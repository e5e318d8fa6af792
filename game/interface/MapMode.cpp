/*
 * Turns mouse and keyboard state into a scrolled and zoomed battle map, a selection of squad
 * members and orders for them. Open has to run first, since it sets the view and prepares the
 * helpers; then SetInput stores a frame's input, Update acts on it and Draw paints the result.
 * m_scroll and m_zoom define the view for marks, routes and sensor ranges, m_selected decides who
 * gets an order, m_pickMode what a map click means, and m_handled keeps a click already used from
 * also counting as a pick.
 */
#include "game/interface/MapMode.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/DebugLog.h"
#include "engine/core/PackFile.h"
#include "engine/render/Sprite.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/Message.h"
#include "game/battle/PlayerController.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/interface/ConsoleSystem.h"
#include "game/interface/MapModeCommandMenu.h"
#include "game/interface/MapModeCursor.h"
#include "game/interface/MapModeSensorRanges.h"
#include "game/interface/MapModeShade.h"
#include "game/interface/MapModeUnitMarks.h"
#include "game/interface/ScreenPixel.h"
#include "game/units/Unit.h"
#include "game/weapons/ProveBullet.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponPocket.h"
#include "platform/gfx/D3D9Types.h"
#include "platform/input/KeyCodes.h"

using namespace platform;

namespace {

// The overview's first position for each layout; layout 1 centres it on the screen at zoom 1.
constexpr int32_t kLayoutScroll[5][2] = {{-192, -272}, {-112, -212}, {0, -128}, {0, 0}, {0, 0}};
// One notch changes the zoom by 120 * 0.001 = 0.12.
constexpr float kWheelZoom = 0.001f;  // per wheel unit (120 a notch)
constexpr int32_t kPauseButton[4] = {8, 8, 136, 37};  // left, top, right, bottom (exclusive)
constexpr int32_t kPocketSlots[2] = {4, 5};          // LP and RP carry probe launchers
constexpr int32_t kProbeParam = 1;

// SetPickMode indexes this by pick mode, so the order must follow those values.
const char* const kPrompts[6] = {
    "メンバーを選択して下さい",         "ルートポイントを設定して下さい",   "攻撃対象を指定して下さい",
    "スキャンニング対象を指定して下さい", "護衛対象を指定して下さい",         "プローブ設置場所を指定して下さい",
};

// A probe launcher's pool, or null for any other weapon.
const CProveBullet* ProbePool(const CWeapon* weapon) {
    // Both the weapon and its pool are checked by type, since static_cast itself checks nothing.
    if (!weapon || weapon->GetType() != kWeaponProbe) return nullptr;
    const CBullet* pool = weapon->GetBulletPool();
    return pool && pool->GetType() == kBulletProbe ? static_cast<const CProveBullet*>(pool) : nullptr;
}

// The probes of a launcher the map can follow: one per round, but no more than its pool holds.
int32_t ProbesOf(const CWeapon* weapon) {
    const CProveBullet* pool = ProbePool(weapon);
    // 6 rounds over a pool of 4 entries count as 4; a weapon without a probe pool counts as none.
    return pool ? int32_t(std::min<uint32_t>(weapon->GetAmmo(), pool->GetEntryCount())) : 0;
}

// The selected weapon is a hand sensor or a switched-on multi-sensor.
bool HoldsSensor(const CUnit* unit) {
    const CWeapon* weapon = unit->GetWeapon(unit->GetSelectedWeapon());
    if (!weapon) return false;
    if (weapon->GetType() == kWeaponHandSensor) return true;
    return weapon->GetType() == kWeaponMultiSensor && static_cast<const CWeaponPocketMultiSensor*>(weapon)->IsActive();
}

}  // namespace

MapMode::MapMode(CBattleWorld* world, ConsoleSystem* console)
    : m_visual(world ? world->GetVisualContext() : nullptr), m_world(world), m_console(console) {
    DebugPrint("Initialize MapMode");
    m_cursor = std::make_unique<CMapModeCursor>(this);
    m_shade = std::make_unique<CMapModeShade>(this);
    m_marks = std::make_unique<CMapModeUnitMarks>(this);
    m_routes = std::make_unique<CMapModeRoutes>(this);
    m_sensors = std::make_unique<CMapModeSensorRanges>(this);
    m_menu = std::make_unique<CMapModeCommandMenu>(this);
}

MapMode::~MapMode() {
    DebugPrint("Release MapMode");
    m_cursor.reset();
    m_shade.reset();
    m_marks.reset();
    m_routes.reset();
    m_sensors.reset();
    m_menu.reset();
    m_pack.reset();
}

// ---- neighbours

CSquad* MapMode::PlayerSquad() const { return m_world ? m_world->GetPlayerSquad() : nullptr; }

CPlayerController* MapMode::PlayerController() const {
    // Null also when the controller is of another class; ActOnMenu then sends its messages but
    // records no member orders.
    return m_world ? dynamic_cast<CPlayerController*>(m_world->GetPlayerController()) : nullptr;
}

CUnit* MapMode::MemberUnit(int32_t slot) const {
    // The slot loops lean on this for their checks: a missing world, squad, member or unit all
    // come out as null.
    const CSquad* squad = PlayerSquad();
    const CSquadMember* member = squad ? squad->GetMember(slot) : nullptr;
    return member ? member->GetUnit() : nullptr;
}

// ---- opening

bool MapMode::Open(int32_t layout) {
    CBattleMap* map = m_world ? m_world->GetMap() : nullptr;
    m_overview = map ? map->GetOverviewSprite() : nullptr;
    m_overviewIndex = map ? map->GetOverviewSpriteIndex() : -1;
    // With its centre at (0, 0) the sprite is placed by its top left corner, which is what
    // m_scroll holds.
    if (m_overview) m_overview->SetCenter(m_overviewIndex, 0, 0);

    m_pack = std::make_unique<CPackFile>();
    const std::string path = std::string(m_world ? m_world->GetBaseDirectory() : "") + "\\Data\\MapMode.dat";
    if (!m_pack->Open(path.c_str())) {
        DebugPrint("MapMode: %s cannot be opened", path.c_str());
        m_pack.reset();
    }

    m_layout = layout >= 0 && layout < 5 ? layout : 1;
    // Set before SetScroll, which works out its limits from the zoom.
    m_zoom = 1.0f;
    SetScroll(kLayoutScroll[m_layout][0], kLayoutScroll[m_layout][1]);
    m_cursor->Init(m_layout);
    m_shade->Init(m_layout);
    m_marks->Init(m_layout);
    m_routes->Init(m_layout);
    RegisterSensors();
    m_menu->Init(m_layout);
    // Set directly, because SetPickMode does nothing when asked for the mode that is already
    // current.
    m_menu->SetPrompt(kPrompts[kPickMembers]);
    return true;
}

void MapMode::RegisterSensors() {
    // Two passes: the total goes to SetProbeCount before SetProbe fills the places. Launchers with
    // 3 and 2 probes give a count of 5, then places 0 to 2 and 3 to 4. Both passes must keep the
    // same skips, or n would no longer match the count.
    int32_t probes = 0;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        const CUnit* unit = MemberUnit(slot);
        if (!unit) continue;
        m_sensors->InitMember(slot, unit->GetParam()->RadarRange > 0.0f);
        for (int32_t pocket : kPocketSlots) probes += ProbesOf(unit->GetWeapon(pocket));
    }
    m_sensors->SetProbeCount(probes);
    int32_t n = 0;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        const CUnit* unit = MemberUnit(slot);
        if (!unit) continue;
        for (int32_t pocket : kPocketSlots) {
            const CWeapon* weapon = unit->GetWeapon(pocket);
            for (int32_t k = 0; k < ProbesOf(weapon); ++k) m_sensors->SetProbe(n++, ProbePool(weapon), k);
        }
    }
}

// ---- the frame

void MapMode::SetInput(const KeyboardBlock* keyboard, const MouseBlock* mouse) {
    m_keyboard = keyboard ? *keyboard : KeyboardBlock{};
    m_mouse = mouse ? *mouse : MouseBlock{};
}

bool MapMode::Update() {
    m_cursor->Update(&m_mouse);
    const int32_t at[2] = {m_mouse.clientX, m_mouse.clientY};
    // Taken before the wheel and keys move the view, so a click means the map point as the last
    // frame placed it.
    ScreenToMap(at, &m_pickPoint);
    // Becomes true on a mode change, a member toggle or the pause button, so that the same click
    // does not also count as a pick below.
    m_handled = false;
    if (m_mouse.deltaZ != 0) ZoomBy(float(m_mouse.deltaZ) * kWheelZoom);
    // The menu sees nothing during a box drag, its releasing frame included, because
    // UpdateSelection clears the state only afterwards.
    if (m_dragState != kDragBox) ActOnMenu(m_menu->Update(&m_mouse));
    KeyboardScroll();
    UpdateSelection();
    if (!m_handled) {
        switch (m_pickMode) {
            case kPickRoute: UpdateRoutePick(); break;
            case kPickAttack: UpdateAttackPick(); break;
            case kPickScan: UpdateScanPick(); break;
            case kPickEscort: UpdateEscortPick(); break;
            case kPickProbe: UpdateProbePick(); break;
            default: break;
        }
    }
    // After all scrolling and zooming, so marks and routes are placed for the view that Draw will
    // show.
    m_marks->Update(m_scroll, m_zoom);
    m_routes->Update(m_scroll, m_zoom);
    if (AnySelected() && m_menu->GetState() == CMapModeCommandMenu::kClosed) {
        m_menu->SetState(CMapModeCommandMenu::kMain);
    } else if (!AnySelected() && m_menu->GetState() != CMapModeCommandMenu::kClosed) {
        m_menu->SetState(CMapModeCommandMenu::kClosed);
        SetPickMode(kPickMembers);
    }
    // Reads the mark positions, so it has to follow the update of m_marks.
    UpdateSensorRows();
    m_sensors->UpdateProbes(m_scroll, m_zoom);
    return true;
}

void MapMode::KeyboardScroll() {
    // The map moves against the key: right shifts the image 1 pixel left per frame. Of two
    // opposite keys the later test wins, so left beats right and down beats up.
    int32_t dx = 0, dy = 0;
    if (KeyDown(DIK_RIGHT) || KeyDown(DIK_D) || KeyDown(DIK_NUMPAD6)) dx = -1;
    if (KeyDown(DIK_LEFT) || KeyDown(DIK_A) || KeyDown(DIK_NUMPAD4)) dx = 1;
    if (KeyDown(DIK_UP) || KeyDown(DIK_W) || KeyDown(DIK_NUMPAD8)) dy = 1;
    if (KeyDown(DIK_DOWN) || KeyDown(DIK_S) || KeyDown(DIK_NUMPAD2)) dy = -1;
    if (dx != 0 || dy != 0) ScrollBy(dx, dy);
}

void MapMode::UpdateSensorRows() {
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        const CUnit* unit = MemberUnit(slot);
        const CMapModeUnitMarks::Mark* mark = unit ? m_marks->FindMark(unit) : nullptr;
        if (!mark) continue;
        if (mark->shown) {
            const bool radar = unit->GetRadarState() != 0;
            m_sensors->SetRadarOn(slot, radar);
            const float range = radar ? unit->GetParam()->RadarRange : unit->GetParam()->SensorRange;
            const int32_t centre[2] = {mark->x, mark->y};
            // Half the range is its length in pixels at zoom 1, as WorldToScreen uses half a pixel
            // per world unit; the zoom reaches the sensors through SetZoom.
            m_sensors->UpdateMember(slot, centre, radar, HoldsSensor(unit), unit->GetYaw(), range / 2.0f);
        }
        m_sensors->SetShown(slot, mark->shown);
    }
}

// ---- view

bool MapMode::WorldToScreen(const int32_t scroll[2], float zoom, float x, float z, int32_t out[2]) {
    // World z grows upwards and screen y downwards, hence the flip about kImageSide. With scroll x
    // at -112 and zoom 1, world x 400 lands on -112 + 200 = 88.
    const float sx = float(scroll[0]) + x * 0.5f * zoom;
    const float sy = float(scroll[1]) + zoom * (float(kImageSide) - z * 0.5f);
    int32_t px = 0, py = 0;
    // Both results are checked before out is written, so a failed call leaves it as it was.
    if (!ToPixel(sx, px) || !ToPixel(sy, py)) return false;
    out[0] = px;
    out[1] = py;
    return true;
}

bool MapMode::WorldToScreen(float x, float z, int32_t out[2]) const { return WorldToScreen(m_scroll, m_zoom, x, z, out); }

void MapMode::ScreenToMap(const int32_t point[2], CVector3* out) const {
    if (!out) return;
    // Undoes WorldToScreen: at scroll x -112 and zoom 1, pixel 88 gives 2 * (88 + 112) = 400. The
    // point lies on the plane y = 0.
    out->x = 2.0f * float(point[0] - m_scroll[0]) / m_zoom;
    out->y = 0.0f;
    out->z = 2.0f * (float(kImageSide) - float(point[1] - m_scroll[1]) / m_zoom);
}

void MapMode::SetScroll(int32_t x, int32_t y) {
    // The lower limits keep the image's right and bottom edges from coming inside the screen, and
    // 0 does so for left and top. An image 1024 wide on a screen of 800 could scroll from -224 to
    // 0.
    const int32_t minX = int32_t(float(kScreenWidth) - float(kImageSide) * m_zoom);
    const int32_t minY = int32_t(float(kScreenHeight) - float(kImageSide) * m_zoom);
    m_scroll[0] = x > 0 ? 0 : std::max(x, minX);
    m_scroll[1] = y > 0 ? 0 : std::max(y, minY);
    if (m_overview) m_overview->SetPosition(m_overviewIndex, m_scroll[0], m_scroll[1]);
}

void MapMode::ScrollBy(int32_t dx, int32_t dy) { SetScroll(m_scroll[0] + dx, m_scroll[1] + dy); }

void MapMode::ZoomBy(float delta) {
    const float old = m_zoom;
    // The new zoom must be stored before ScrollBy, whose limits depend on it.
    m_zoom = std::clamp(m_zoom + delta, kMinZoom, kMaxZoom);
    if (m_overview) m_overview->SetScale(m_overviewIndex, m_zoom);
    m_sensors->SetZoom(m_zoom);
    // Uses the zoom change left after clamping, so image point (512, 512) stays put unless the
    // scroll limits step in, and nothing shifts at the zoom limits. One notch up from 1.0 gives
    // -512 * 0.12 = -61.44, cut to -61.
    const int32_t s = int32_t(-512.0f * (m_zoom - old));
    ScrollBy(s, s);
}

// ---- pick modes and orders

void MapMode::SetPickMode(int32_t mode) {
    // The range check also guards the prompt index. Asking for the current mode leaves the cursor,
    // the drag and m_handled alone.
    if (mode == m_pickMode || mode < kPickMembers || mode > kPickProbe) return;
    m_pickMode = mode;
    m_menu->SetPrompt(kPrompts[mode]);
    switch (mode) {
        case kPickMembers:
            m_cursor->SetState(CMapModeCursor::kArrow);
            m_dragState = kDragNone;
            break;
        case kPickAttack:
        case kPickScan:
        case kPickEscort: m_cursor->SetState(CMapModeCursor::kNoTarget); break;
        case kPickProbe: m_cursor->SetState(CMapModeCursor::kProbePoint); break;
        default: break;
    }
    m_handled = true;
}

void MapMode::Send(int32_t slot, const CMessage& message) {
    if (m_world) m_world->SendMessage(m_world->GetPlayerSquadIndex(), slot, message);
}

void MapMode::SendToSelected(int32_t code, int32_t param, const CVector3* point) {
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (!m_selected[size_t(slot)]) continue;
        CMessage message;
        message.Code = code;
        message.Issuer = kIssuerPlayer;
        // One bit per slot: slot 2 gives 4. Attack, scan and escort orders pass the target's unit
        // index in Param, not in Target.
        message.Destination = 1 << slot;
        message.Squad = m_world ? m_world->GetPlayerSquadIndex() : 0;
        message.Param = param;
        message.Target = -1;
        if (point) message.Route[0].Position = *point;
        Send(slot, message);
        // Leaves probe picking with the first message; the loop still reaches the other slots,
        // since a mode change does not touch m_selected.
        if (code == kMsgProbe) SetPickMode(kPickMembers);
    }
}

void MapMode::ActOnMenu(int32_t result) {
    CPlayerController* player = PlayerController();
    auto eachSelected = [this](auto&& action) {
        for (int32_t slot = 0; slot < kSlots; ++slot) {
            if (m_selected[size_t(slot)]) action(slot);
        }
    };
    // Commands that need a point or target only switch the pick mode and return. The others send
    // their message, then break to the common return to member picking; any other result changes
    // nothing.
    switch (result) {
        case CMapModeCommandMenu::kRouteMove: SetPickMode(kPickRoute); return;
        case CMapModeCommandMenu::kAttack: SetPickMode(kPickAttack); return;
        case CMapModeCommandMenu::kScanning: SetPickMode(kPickScan); return;
        case CMapModeCommandMenu::kEscort: SetPickMode(kPickEscort); return;
        case CMapModeCommandMenu::kProbe: SetPickMode(kPickProbe); return;
        case CMapModeCommandMenu::kFormation: {
            const CSquad* squad = PlayerSquad();
            SendToSelected(kMsgFormation, squad ? squad->GetFormation() : 0);
            if (player) eachSelected([player](int32_t slot) { player->SetMemberOrder(slot, kMoveFormation); });
            break;
        }
        case CMapModeCommandMenu::kMoveStop:
            eachSelected([this](int32_t slot) {
                if (m_routes->GetCount(slot) > 0) m_routes->ClearRoute(slot);
            });
            SendToSelected(kMsgStop, 0);
            if (player) eachSelected([player](int32_t slot) { player->SetMemberOrder(slot, kMoveStop); });
            break;
        case CMapModeCommandMenu::kNormalAttack:
        case CMapModeCommandMenu::kSniping:
        case CMapModeCommandMenu::kHoldFire: {
            static constexpr int32_t kParams[3] = {0, 5, 7};
            static constexpr int32_t kModes[3] = {kModeNormal, kModeSniping, kModeHoldFire};
            // The three commands must be consecutive and in this order for the tables to match:
            // kSniping gives 1, hence parameter 5 and kModeSniping.
            const int32_t i = result - CMapModeCommandMenu::kNormalAttack;
            SendToSelected(kMsgAttackMode, kParams[i]);
            if (player) eachSelected([player, i](int32_t slot) { player->SetMemberAttackMode(slot, kModes[i]); });
            break;
        }
        case CMapModeCommandMenu::kRadarOn:
        case CMapModeCommandMenu::kRadarOff:
            SendToSelected(kMsgRadar, result == CMapModeCommandMenu::kRadarOn ? 0 : 1);
            break;
        default: return;
    }
    SetPickMode(kPickMembers);
}

void MapMode::UpdateRoutePick() {
    const CBattleMap* map = m_world ? m_world->GetMap() : nullptr;
    const bool blocked = map && map->IsBlocked(m_pickPoint.x, m_pickPoint.z);
    m_cursor->SetState(blocked ? CMapModeCursor::kBlocked : CMapModeCursor::kRoutePoint);
    if (LeftReleased() && !blocked) {
        for (int32_t slot = 0; slot < kSlots; ++slot) {
            if (m_selected[size_t(slot)]) m_routes->AddPoint(slot, &m_pickPoint);
        }
    }
    if (RightReleased()) {
        // A right click takes back one point from each selected member and leaves the mode only
        // when none has any left: with two points placed, the third right click ends it.
        bool anyPoints = false;
        for (int32_t slot = 0; slot < kSlots; ++slot) anyPoints |= m_selected[size_t(slot)] && m_routes->GetCount(slot) > 0;
        if (!anyPoints) {
            SetPickMode(kPickMembers);
            return;
        }
        for (int32_t slot = 0; slot < kSlots; ++slot) {
            if (m_selected[size_t(slot)]) m_routes->RemoveLastPoint(slot);
        }
    }
}

void MapMode::UpdateAttackPick() {
    CUnit* target = m_marks->FindEnemyAt(m_mouse.clientX, m_mouse.clientY);
    m_cursor->SetState(target ? CMapModeCursor::kAttackTarget : CMapModeCursor::kNoTarget);
    // The mode stays on after the order, so a further click can name another target; the right
    // button ends it. The scan and escort picks keep their modes in the same way.
    if (LeftReleased() && target) SendToSelected(kMsgAttack, m_world->GetUnitIndex(target));
    if (RightReleased()) SetPickMode(kPickMembers);
}

void MapMode::UpdateScanPick() {
    CUnit* target = m_marks->FindScanTargetAt(m_mouse.clientX, m_mouse.clientY);
    m_cursor->SetState(target ? CMapModeCursor::kScanTarget : CMapModeCursor::kNoTarget);
    if (LeftReleased() && target) SendToSelected(kMsgScan, m_world->GetUnitIndex(target));
    if (RightReleased()) SetPickMode(kPickMembers);
}

void MapMode::UpdateEscortPick() {
    CUnit* target = m_marks->FindFriendAt(m_mouse.clientX, m_mouse.clientY);
    m_cursor->SetState(target ? CMapModeCursor::kEscortTarget : CMapModeCursor::kNoTarget);
    if (LeftReleased() && target) SendToSelected(kMsgEscort, m_world->GetUnitIndex(target));
    if (CUnit* player = m_world ? m_world->GetPlayerUnit() : nullptr) player->SetTarget(target);
    if (RightReleased()) SetPickMode(kPickMembers);
}

void MapMode::UpdateProbePick() {
    const CBattleMap* map = m_world ? m_world->GetMap() : nullptr;
    const bool blocked = map && map->IsBlocked(m_pickPoint.x, m_pickPoint.z);
    m_cursor->SetState(blocked ? CMapModeCursor::kBlocked : CMapModeCursor::kProbePoint);
    // The point travels in Route[0] of each message; SendToSelected then returns to member picking
    // by itself, unlike in the other picks.
    if (LeftReleased()) SendToSelected(kMsgProbe, kProbeParam, &m_pickPoint);
    if (RightReleased()) SetPickMode(kPickMembers);
}

// ---- selection

bool MapMode::AnySelected() const { return std::find(m_selected.begin(), m_selected.end(), true) != m_selected.end(); }

void MapMode::Select(int32_t slot, bool selected) {
    if (slot < 0 || slot >= kSlots || m_selected[size_t(slot)] == selected) return;
    m_selected[size_t(slot)] = selected;
    m_marks->SetSelected(MemberUnit(slot), selected);
}

void MapMode::ToggleSelection(int32_t slot, CUnit* unit) {
    if (slot < 0 || slot >= kSlots) return;
    m_selected[size_t(slot)] = !m_selected[size_t(slot)];
    m_marks->SetSelected(unit, m_selected[size_t(slot)]);
    // Marks the click as used, so in a pick mode it does not also place a point or name a target.
    m_handled = true;
}

void MapMode::UpdateSelection() {
    const int32_t x = m_mouse.clientX, y = m_mouse.clientY;
    const CSquad* squad = PlayerSquad();
    if (LeftReleased()) {
        // A release after a box drag replaces the selection; any other release is a click, which
        // toggles the members under it and leaves the rest.
        if (m_dragState == kDragBox) {
            CVector3 a, b;
            const int32_t topLeft[2] = {m_box[0], m_box[1]}, bottomRight[2] = {m_box[2], m_box[3]};
            ScreenToMap(topLeft, &a);
            ScreenToMap(bottomRight, &b);
            for (int32_t slot = 0; squad && slot < kSlots; ++slot) {
                if (!squad->GetMember(slot)) continue;
                const CUnit* unit = MemberUnit(slot);
                // The top of the screen is the higher z, so a, the top left corner, holds the
                // upper z bound and b the lower. A member outside the box or without a unit is
                // deselected.
                const bool inside = unit && a.x <= unit->GetPosition().x && unit->GetPosition().x <= b.x &&
                                    b.z <= unit->GetPosition().z && unit->GetPosition().z <= a.z;
                Select(slot, inside);
            }
        } else {
            if (x >= kPauseButton[0] && x < kPauseButton[2] && y >= kPauseButton[1] && y < kPauseButton[3] && m_world) {
                m_world->SetPause(!m_world->IsPaused());
                m_handled = true;
            }
            CMemberStatusPanel* faces = m_console ? m_console->GetMemberStatusPanel() : nullptr;
            for (int32_t q = 0; faces && q < CMemberStatusPanel::kBlocks; ++q) {
                CSquadMember* member = nullptr;
                int32_t at[2] = {0, 0};
                if (!faces->GetMemberFace(q, &member, at) || !member) continue;
                if (x >= at[0] && x < at[0] + CMemberStatusPanel::kFaceWidth && y >= at[1] &&
                    y < at[1] + CMemberStatusPanel::kFaceHeight)
                    ToggleSelection(member->GetSlot(), member->GetUnit());
            }
            for (int32_t p = 0; p < kSlots; ++p) {
                if (CUnit* unit = m_marks->FindMemberAt(p, x, y)) ToggleSelection(p, unit);
            }
        }
        m_dragState = kDragNone;
    }
    // Handled after the release, so that a press in the same frame starts a new drag instead of
    // being cleared.
    if (LeftPressed()) {
        m_dragState = kDragPressed;
        m_anchor[0] = x, m_anchor[1] = y;
    }
    const auto spanBox = [this, x, y] {
        // Sorted so that a drag in any direction gives left, top, right, bottom: anchor (300, 200)
        // and cursor (250, 260) make 250, 200, 300, 260.
        m_box = {std::min(m_anchor[0], x), std::min(m_anchor[1], y), std::max(m_anchor[0], x), std::max(m_anchor[1], y)};
        m_shade->SetRect(m_box);
    };
    if (m_dragState == kDragBox) {
        spanBox();
    } else if (m_dragState == kDragPressed) {
        // Small movements stay a click. The threshold is a square, so no root is needed, and once
        // the box has begun, coming back near the anchor does not undo it.
        const int32_t dx = x - m_anchor[0], dy = y - m_anchor[1];
        if (dx * dx + dy * dy >= kDragThresholdSq) {
            spanBox();
            m_dragState = kDragBox;
        }
    }
}

// ---- drawing

bool MapMode::Draw() {
    if (m_visual && m_visual->GetDevice()) m_visual->SetRenderState(gfx::D3DRS_ALPHATESTENABLE, 0);
    // Painted back to front: the map, then ranges, routes and marks, the drag box and the menu on
    // top.
    if (m_overview) m_overview->Draw(0, 1);
    m_sensors->Draw();
    m_routes->Draw();
    m_marks->Draw();
    if (m_dragState == kDragBox) m_shade->Draw();
    m_menu->Draw();
    return true;
}

bool MapMode::DrawCursor() { return m_cursor->Draw(); }

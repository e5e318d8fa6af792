/*
 * Runs one battle from construction to teardown: it creates the managers, advances them step by
 * step, draws the field and carries messages and network state to squads and units. Update first
 * applies the calls queued by network threads and replaces departed players' controllers, then
 * hands over to StepBattle, where script, map, contacts, hits, shared scans and squads follow in a
 * fixed order. Functions that may be entered from a network thread begin with QueueFromNetwork,
 * which posts a copy of the call so that the same function runs again on the application thread.
 * The player pointers found by FindPlayer steer the end check, the scan sharing and the route
 * display, and each of these has its own answer to a null.
 */
#include "game/battle/BattleWorld.h"

#include "engine/core/MathTable.h"
#include "engine/core/Random.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/ai/AiMgr.h"
#include "game/battle/BattleMap.h"
#include "game/battle/ControlBlock.h"
#include "game/battle/ControllerSetup.h"
#include "game/battle/MissionData.h"
#include "game/battle/ModelPreload.h"
#include "game/battle/NetUnitState.h"
#include "game/battle/PlayerController.h"
#include "game/battle/RemoteController.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/battle/SquadMgr.h"
#include "game/data/UnitData.h"
#include "game/interface/ConsoleSystem.h"
#include "game/interface/MapMode.h"
#include "game/net/NetGame.h"
#include "game/shell/Bgm.h"
#include "game/shell/BgmMgr.h"
#include "game/shell/Config.h"
#include "game/shell/SoundEffectMgr.h"
#include "game/units/Unit.h"
#include "game/units/UnitMgr.h"
#include "game/weapons/BulletMgr.h"
#include "game/weapons/CartridgeMgr.h"
#include "game/weapons/EffectMgr.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponMgr.h"
#include "platform/encoding/Encoding.h"
#include "platform/gfx/D3D9Constants.h"

// The thread that runs this constructor becomes the application thread, so Update has to be called
// on it too; on another thread the queued calls would be taken for network calls and posted again.
// The generator starts from a fixed seed, so battles given the same steps draw the same numbers. A
// null base directory becomes an empty string because std::string must not be built from null.
CBattleWorld::CBattleWorld(CY3DVisualContext* visual, CY3DSoundContext* sound, CNetGame* netGame,
                           const char* baseDirectory)
    : m_visual(visual),
      m_sound(sound),
      m_netGame(netGame),
      m_random(std::make_unique<CRandom>(kRandomSeed)),
      m_baseDirectory(baseDirectory ? baseDirectory : ""),
      m_applicationThread(std::this_thread::get_id()) {
    CConfig config(m_baseDirectory.c_str());
    config.Load();
    const ConfigBlock& settings = *config.GetSettings();
    m_bgmMgr = std::make_unique<BgmMgr>(sound, m_baseDirectory.c_str());
    m_bgmMgr->SetEnable(settings.music != 0);
    m_soundEffectMgr = std::make_unique<SoundEffectMgr>(sound, settings.quality, m_baseDirectory.c_str());
    m_soundEffectMgr->SetEnable(settings.soundEffects != 0);
    CreateManagers();
}

// The weapon manager takes the bullet, cartridge and effect managers, so it comes last.
void CBattleWorld::CreateManagers() {
    // The squad, AI, bullet and cartridge managers receive the world while it is still being
    // built. Managers created further down are null at that moment, so their constructors must not
    // reach for them through the world.
    m_squadMgr = std::make_unique<SquadMgr>(this);
    m_aiMgr = std::make_unique<CAiMgr>(this);
    m_effectMgr = std::make_unique<EffectMgr>(m_visual, m_baseDirectory.c_str());
    UnitMgrLinks links;
    links.visual = m_visual;
    // ModelMgr() may create the world's own model manager here. The raw pointer goes to the units
    // and, through links.models, to the weapons, so it has to outlive both. The directory pointers
    // likewise stay good only while m_baseDirectory is left unchanged.
    links.models = ModelMgr();
    links.effects = m_effectMgr.get();
    links.sounds = m_soundEffectMgr.get();
    links.baseDirectory = m_baseDirectory.c_str();
    m_unitMgr = std::make_unique<UnitMgr>(links);
    m_bulletMgr = std::make_unique<BulletMgr>(this);
    m_cartridgeMgr = std::make_unique<CartridgeMgr>(this);
    // The weapons take their models where the units take theirs, so a battle without a window
    // has weapon frames to fire from too.
    WeaponMgrLinks weaponLinks;
    weaponLinks.visual = m_visual;
    weaponLinks.models = links.models;
    weaponLinks.sounds = m_soundEffectMgr.get();
    weaponLinks.bullets = m_bulletMgr.get();
    weaponLinks.cartridges = m_cartridgeMgr.get();
    weaponLinks.effects = m_effectMgr.get();
    weaponLinks.baseDirectory = m_baseDirectory.c_str();
    m_weaponMgr = std::make_unique<WeaponMgr>(weaponLinks);
}

// The order follows who points at whom. Preloaded models are given back while the model managers
// still exist, squads and AI go before the units they refer to, and the weapon manager goes before
// the bullet, cartridge and effect managers whose raw pointers it was given. The world's own model
// manager goes last, since units and weapons took models from it.
CBattleWorld::~CBattleWorld() {
    ReleaseUnitModels();
    ReleaseScriptStates();
    m_squadMgr.reset();
    m_aiMgr.reset();
    m_unitMgr.reset();
    m_weaponMgr.reset();
    m_bulletMgr.reset();
    m_cartridgeMgr.reset();
    m_effectMgr.reset();
    m_missionMusic = nullptr;  // the music manager's handle
    m_bgmMgr.reset();
    m_soundEffectMgr.reset();
    m_random.reset();
    m_ownModels.reset();
}

// The choice is made afresh on each call: a manager in the visual context wins, and the world's
// own is created at the first call that finds none and is then kept for later calls.
CModelMgr* CBattleWorld::ModelMgr() {
    if (m_visual && m_visual->GetModelMgr()) {
        return m_visual->GetModelMgr();
    }
    if (!m_ownModels) {
        m_ownModels = std::make_unique<CModelMgr>(m_visual);
    }
    return m_ownModels.get();
}

// Clears the old result first, so a failed search leaves null pointers rather than those of an
// earlier battle. The first player controller in squad order, then slot order, wins. It needs the
// controllers attached already, which is why SetupMission calls it after the building passes. A
// player member without a unit is still found, but m_playerUnit stays null and a single-player
// battle then counts as lost.
void CBattleWorld::FindPlayer() {
    m_playerCountry = 0;
    m_playerSquad = nullptr;
    m_playerMember = nullptr;
    m_playerUnit = nullptr;
    m_playerController = nullptr;
    for (CSquad* squad = GetFirstSquad(); squad; squad = static_cast<CSquad*>(squad->GetNext())) {
        if (!squad->IsPlayerType()) {
            continue;
        }
        for (int32_t slot = 0; slot < kSquadSlots; ++slot) {
            CSquadMember* member = squad->GetMember(slot);
            CUnitController* controller = member ? member->GetController() : nullptr;
            if (controller && controller->GetKind() == kControllerPlayer) {
                m_playerCountry = member->GetCountry();
                m_playerSquad = squad;
                m_playerMember = member;
                m_playerUnit = member->GetUnit();
                m_playerController = controller;
                return;
            }
        }
    }
}

// The map is borrowed, not owned. Null is allowed here: Update and Render then skip the map.
void CBattleWorld::AttachMap(CBattleMap* map) {
    m_map = map;
    if (m_unitMgr) {
        m_unitMgr->SetMap(map);
    }
}

// Belongs after SetupMission: before it there is neither mission data to fill the objective panel
// from nor a player controller to receive the console. The dynamic_cast yields null for a missing
// controller as well as for one of another class, so both cases are skipped.
void CBattleWorld::SetConsole(ConsoleSystem* console) {
    m_console = console;
    ShowObjectives();
    if (auto* player = dynamic_cast<CPlayerController*>(m_playerController)) {
        player->SetConsole(console);
    }
}

// The world keeps the pointer for OnWaypointReached, and the player's controller gets it only if
// FindPlayer has already found one.
void CBattleWorld::SetMapMode(MapMode* mapMode) {
    m_mapMode = mapMode;
    if (auto* player = dynamic_cast<CPlayerController*>(m_playerController)) {
        player->SetMapMode(mapMode);
    }
}

// The flag halts single-player steps only. Host and client battles keep stepping while it is set,
// and queued network calls are still applied in all of them.
void CBattleWorld::SetPause(bool paused) {
    m_paused = paused ? 1 : 0;
    if (m_console) {
        m_console->GetMissionClock()->ShowIndicator(paused);
    }
}

bool CBattleWorld::Update() {
    // Draining comes before the handover so that a departure reported on a network thread takes
    // effect in this same Update: the drained ReleaseRemotePlayer adds the player to
    // m_departedPlayers, and the next call works through that list. Both happen before the step,
    // so no controller is exchanged while the squads are being updated.
    m_networkCalls.Drain();
    HandOverDepartedPlayers();
    switch (m_missionType) {
    case kMissionSingle:
        UpdateSingle();
        break;
    case kMissionCooperative:
    case kMissionVersus:
        // Any nonzero mode makes this machine the host. A network mission without a network game
        // object is stepped as a client.
        if (m_netGame && m_netGame->GetMode() != 0) {
            UpdateHost();
        } else {
            UpdateClient();
        }
        break;
    default:
        break;
    }
    return true;
}

void CBattleWorld::UpdateSingle() {
    // Returning before StepBattle also holds the frame counter, so paused time does not count
    // towards the time limit. The end check follows the step, so a player unit lost in this step
    // is noticed at once.
    if (m_paused) {
        return;
    }
    StepBattle(false);
    CheckEndState();
}

// Neither network variant calls CheckEndState, so a lost player unit or a long battle does not end
// it there; the end state changes through EndMission when a success or failure message arrives.
void CBattleWorld::UpdateHost() { StepBattle(false); }

void CBattleWorld::UpdateClient() { StepBattle(true); }

void CBattleWorld::StepBattle(bool clientDamageOff) {
    // Counting first means the script sees frame 1 in the first step. Squads are updated last,
    // when contacts, hits and shared scans of this frame are settled.
    ++m_frame;
    RunMissionScript();
    if (m_map) {
        m_map->Update();
    }
    m_unitMgr->UpdateContacts();
    // The flag must be off before CheckHits, where the bullets' hits are worked out. Nothing here
    // turns it back on; a client step simply clears it again each time.
    if (clientDamageOff) {
        m_bulletMgr->SetDamageFlag(false);
    }
    m_bulletMgr->CheckHits();
    m_cartridgeMgr->CheckHits();
    // Has to follow UpdateContacts, so that the progress made in this frame is what gets shared.
    ShareScansInPlayerSquad();
    // GetNext is read after Update returns, so a squad must not be deleted during its own update.
    for (CSquad* squad = GetFirstSquad(); squad; squad = static_cast<CSquad*>(squad->GetNext())) {
        squad->Update();
    }
}

// A lost player unit, or no player unit at all, fails the battle; so does the end of the
// hour. Both overwrite a success not yet withdrawn from.
void CBattleWorld::CheckEndState() {
    // m_playerUnit is null when no player was found, when the player member has no unit, and after
    // RemoveUnit deleted that unit.
    if (!m_playerUnit || !m_playerUnit->IsAlive()) {
        m_endState = kEndFailure;
    }
    // The limit itself still passes: 216000 frames at 60 per second are 3600 seconds, and frame
    // 216001 is the first to fail.
    if (m_frame > kTimeLimitFrames) {
        m_endState = kEndFailure;
    }
}

// Every member of the player's squad ends up with the largest scan progress any of them has
// reached; a living member takes part on both sides, a dead one only receives and gives.
void CBattleWorld::ShareScansInPlayerSquad() {
    // Works pairwise, raising the lower of two values to the higher. With three living members at
    // 10, 25 and 40 for one contact, the first giver climbs to 25 and then 40, leaving 40, 25, 40;
    // the second giver then meets the first and rises to 40 as well. That is why every living
    // member takes a turn as giver.
    if (!m_playerSquad) {
        return;
    }
    for (int32_t p = 0; p < kSquadSlots; ++p) {
        CSquadMember* giver = m_playerSquad->GetMember(p);
        CUnit* pUnit = giver ? giver->GetUnit() : nullptr;
        if (!pUnit || !pUnit->IsAlive()) {
            continue;
        }
        for (int32_t i = 0; i < kMaxUnits; ++i) {
            // Both values are references into the units' contact tables, so the assignments below
            // change the tables directly. The index i is the position of the observed unit in the
            // unit list.
            int32_t& mine = pUnit->GetContacts()[i].ScanProgress;
            for (int32_t r = 0; r < kSquadSlots; ++r) {
                CSquadMember* other = r == p ? nullptr : m_playerSquad->GetMember(r);
                CUnit* rUnit = other ? other->GetUnit() : nullptr;
                // Comparing the units as well as the slots covers two members that share one unit,
                // where there is nothing to exchange.
                if (!rUnit || rUnit == pUnit) {
                    continue;
                }
                int32_t& theirs = rUnit->GetContacts()[i].ScanProgress;
                if (theirs > mine) {
                    mine = theirs;
                } else if (mine > theirs) {
                    theirs = mine;
                }
            }
        }
    }
}

bool CBattleWorld::Render() {
    if (m_visual) {
        // Without a visual context the render states are skipped, but the map, the units and the
        // effects are still asked to draw.
        m_visual->SetRenderState(gfx::D3DRS_ALPHATESTENABLE, 1);
    }
    // The units' models are opaque and cover much of the battlefield near the camera: drawn
    // first, the depth test spares the terrain's pixels behind them. What the units carry (their
    // rounds may be translucent) still follows the battlefield.
    const bool modelsFirst = m_visual && m_visual->IsQuickDrawing();
    // In quick drawing a unit is drawn in two halves, DrawModel here and DrawCarried in the loop
    // after the map; otherwise Draw does it in one go there. Both loops must test the same
    // modelsFirst value, or a unit would lose a half or be drawn twice.
    if (modelsFirst) {
        m_visual->SetRenderState(gfx::D3DRS_ALPHABLENDENABLE, 0);
        for (CUnit* unit = GetFirstUnit(); unit; unit = static_cast<CUnit*>(unit->GetNext())) {
            unit->DrawModel();
        }
    }
    if (m_map) {
        m_map->Draw();
    }
    for (CUnit* unit = GetFirstUnit(); unit; unit = static_cast<CUnit*>(unit->GetNext())) {
        if (modelsFirst) {
            unit->DrawCarried();
        } else {
            unit->Draw();
        }
    }
    m_effectMgr->Draw();
    return true;
}

// When Drain later runs the posted call on the application thread, the thread test fails, false
// comes back and the caller goes on to its real work, so a call is queued once at most. The
// closure outlives the caller's stack frame, therefore it has to capture its arguments by value,
// not by reference or borrowed pointer.
bool CBattleWorld::QueueFromNetwork(std::function<void()> call) {
    if (std::this_thread::get_id() == m_applicationThread) {
        return false;
    }
    m_networkCalls.Post(std::move(call));
    return true;
}

bool CBattleWorld::DeliverMessage(int32_t senderSquad, int32_t senderSlot, const CMessage& message) {
    // The whole message is copied into the closure. The sender's slot is merely carried along;
    // routing uses the sender's squad.
    if (QueueFromNetwork([this, senderSquad, senderSlot, message] {
            DeliverMessage(senderSquad, senderSlot, message);
        })) {
        return true;
    }
    if (message.Code == kMsgNone) {
        return true;
    }
    // The two parts of Destination are served independently, so one message can name single
    // members and a channel together.
    DeliverToMembers(message);
    DeliverToChannel(senderSquad, message);
    return true;
}

void CBattleWorld::DeliverToMembers(const CMessage& message) {
    // Bit n stands for slot n of the squad named in the message: member bits of 5, binary 101,
    // reach slots 0 and 2. Empty slots are passed over, and an unknown squad index reaches nobody.
    const int32_t bits = message.Destination & kDestMemberBits;
    CSquad* squad = bits ? GetSquadAt(message.Squad) : nullptr;
    if (!squad) {
        return;
    }
    for (int32_t slot = 0; slot < kSquadSlots; ++slot) {
        if (bits & (1 << slot)) {
            if (CSquadMember* member = squad->GetMember(slot)) {
                member->Deliver(message);
            }
        }
    }
}

void CBattleWorld::DeliverToChannel(int32_t senderSquad, const CMessage& message) {
    switch (message.Destination & kDestChannelMask) {
    // The world itself reacts to success and failure; other codes on this channel have no effect.
    case kChannelWorld:
        if (message.Code == kMsgSuccess) {
            EndMission(kEndSuccess);
        } else if (message.Code == kMsgFailure) {
            EndMission(kEndFailure);
        }
        break;
    case kChannelAll:
        for (CSquad* squad = GetFirstSquad(); squad; squad = static_cast<CSquad*>(squad->GetNext())) {
            squad->Deliver(message);
        }
        break;
    case kChannelSameCountry:
        DeliverToCountries(senderSquad, true, message);
        break;
    case kChannelOtherCountries:
        DeliverToCountries(senderSquad, false, message);
        break;
    // The receiving squad is the one named in the message, not the sender's.
    case kChannelSquad:
        if (CSquad* squad = GetSquadAt(message.Squad)) {
            squad->Deliver(message);
        }
        break;
    default:
        break;
    }
}

void CBattleWorld::DeliverToCountries(int32_t senderSquad, bool sameCountry, const CMessage& message) {
    // The sender's country decides the receivers, so an unknown sender reaches nobody.
    const CSquad* sender = GetSquadAt(senderSquad);
    if (!sender) {
        return;
    }
    for (CSquad* squad = GetFirstSquad(); squad; squad = static_cast<CSquad*>(squad->GetNext())) {
        // Comparing the test result with sameCountry lets one loop serve both channels. For a
        // sender of country 0 and squads of countries 0, 1 and 1, true selects the first squad and
        // false the other two. The sender's own squad is therefore included with true and left out
        // with false.
        if ((squad->GetCountry() == sender->GetCountry()) == sameCountry) {
            squad->Deliver(message);
        }
    }
}

void CBattleWorld::EndMission(int32_t endState) {
    // This records the result and tells the player that Ctrl+Q leaves the battle, but it does not
    // stop the steps. In single play a later CheckEndState can still turn a success into a
    // failure.
    m_endState = endState;
    ShowMessage(SJIS("戦線離脱 : Ctrl+Q キー"));
}

bool CBattleWorld::SendMessage(int32_t senderSquad, int32_t senderSlot, const CMessage& message) {
    // A network battle drops the message here and still returns true, so the result is no sign of
    // delivery.
    if (m_missionType == kMissionSingle) {
        DeliverMessage(senderSquad, senderSlot, message);
    }
    return true;
}

bool CBattleWorld::ShowMessage(const char* text) {
    // The text is copied into a string because the caller's buffer may be gone when the queue is
    // drained. The closure is built on either thread, so the null test is needed for both.
    if (QueueFromNetwork([this, line = std::string(text ? text : "")] { ShowMessage(line.c_str()); })) {
        return true;
    }
    if (m_console) {
        m_console->GetMessageLog()->AddLine(text);
    }
    return true;
}

bool CBattleWorld::OnWaypointReached(CSquadMember* member) {
    // Takes a member pointer and does not queue, so it belongs to the application thread; network
    // callers use OnWaypointReachedAt, which names the member by numbers. Members of other squads
    // are ignored because the route display follows the player's squad.
    if (member && m_mapMode && m_playerSquad && member->GetSquad() == m_playerSquad) {
        m_mapMode->GetRoutes()->PopPoint(member->GetSlot());
    }
    return true;
}

bool CBattleWorld::OnWaypointReachedAt(int32_t squadIndex, int32_t slot) {
    if (QueueFromNetwork([this, squadIndex, slot] { OnWaypointReachedAt(squadIndex, slot); })) {
        return true;
    }
    // The indexes are resolved after the thread check, so the squad list is read on the
    // application thread and reflects its state at the time the call is applied.
    if (CSquadMember* member = GetMember(squadIndex, slot)) {
        OnWaypointReached(member);
    }
    return true;
}

bool CBattleWorld::PushRemoteInput(int32_t squadIndex, int32_t slot, const ActionState& state) {
    // Runs on the calling thread without queuing. A missing member and a controller of another
    // kind both drop the input and return true; after HandOverDepartedPlayers has put an inert
    // controller in place, late input for that member ends here this way.
    CSquadMember* member = GetMember(squadIndex, slot);
    if (!member) {
        return true;
    }
    CUnitController* controller = member->GetController();
    if (!controller) {
        return false;
    }
    if (controller->GetKind() == kControllerRemote) {
        if (auto* remote = dynamic_cast<CRemoteController*>(controller)) {
            remote->PushInput(state);
        }
    }
    return true;
}

// This and the following lookups use the managers unchecked. They hold from the end of
// construction until the destructor resets the managers.
CUnit* CBattleWorld::GetFirstUnit() const {
    return m_unitMgr->GetHead();
}

int32_t CBattleWorld::GetUnitCount() const {
    return m_unitMgr->GetCount();
}

// The index is a position in the unit list, so it must be looked up again after RemoveUnit: when
// unit 1 of four is deleted, the former units 2 and 3 become 1 and 2.
int32_t CBattleWorld::GetUnitIndex(const CUnit* unit) const {
    return m_unitMgr->IndexOf(unit);
}

CUnit* CBattleWorld::GetUnitAt(int32_t index) const {
    return m_unitMgr->GetAt(index);
}

CSquad* CBattleWorld::GetFirstSquad() const {
    return m_squadMgr->GetHead();
}

int32_t CBattleWorld::GetSquadCount() const {
    return m_squadMgr->GetCount();
}

CSquad* CBattleWorld::GetSquadAt(int32_t index) const {
    return m_squadMgr->GetAt(index);
}

CSquadMember* CBattleWorld::GetMember(int32_t squadIndex, int32_t slot) const {
    const CSquad* squad = GetSquadAt(squadIndex);
    return squad ? squad->GetMember(slot) : nullptr;
}

int32_t CBattleWorld::GetPlayerSquadIndex() const {
    return m_playerSquad ? m_playerSquad->GetIndex() : -1;
}

int32_t CBattleWorld::GetPlayerSlot() const {
    return m_playerMember ? m_playerMember->GetSlot() : -1;
}

int32_t CBattleWorld::GetPlayerUnitIndex() const { return m_playerUnit ? GetUnitIndex(m_playerUnit) : -1; }

const CUnitData* CBattleWorld::GetUnitData() const { return m_unitMgr ? m_unitMgr->GetUnitData() : nullptr; }

// The z bounds come with the larger value first. For rect {0, 10, 20, 5} a point at x 5, z 10 is
// inside, while z 20 lies on the edge and is outside.
bool CBattleWorld::IsInRect(float x, float y, float z, const float* rect) {
    return x > rect[0] && x < rect[1] && z < rect[2] && z > rect[3];
}

// For circle {10, 20, 6} a point at x 13, z 24 gives dx 3 and dz 4, a distance of about 5, and is
// inside.
bool CBattleWorld::IsInCircle(float x, float y, float z, const float* circle) {
    const float dx = x - circle[0];
    const float dz = z - circle[1];
    return FastSqrt(dx * dx + dz * dz) < circle[2];
}

bool CBattleWorld::ApplyUnitState(const NetUnitState& state) {
    if (QueueFromNetwork([this, state] { ApplyUnitState(state); })) {
        return true;
    }
    // Only the low eight bits select the unit, so the index looked up lies between 0 and 255; one
    // that names no unit is ignored and still returns true.
    CUnit* unit = GetUnitAt(state.UnitIndex & 0xFF);
    if (!unit) {
        return true;
    }
    unit->MoveTo(CVector3(state.X, state.Y, state.Z), state.Yaw, state.Yaw2);
    // The ammunition goes to whichever weapon the unit has selected in this world at that moment,
    // and it is written only when the count differs.
    CWeapon* weapon = unit->GetWeapon(unit->GetSelectedWeapon());
    if (weapon && weapon->GetAmmo() != state.Ammo) {
        weapon->SetAmmo(state.Ammo);
    }
    return true;
}

bool CBattleWorld::SetUnitDurability(int32_t unitIndex, int32_t durability, int32_t) {
    if (QueueFromNetwork([this, unitIndex, durability] { SetUnitDurability(unitIndex, durability); })) {
        return true;
    }
    if (CUnit* unit = GetUnitAt(unitIndex)) {
        unit->SetDurability(durability);
    }
    return true;
}

bool CBattleWorld::SetUnitTarget(int32_t unitIndex, int32_t targetIndex) {
    if (QueueFromNetwork([this, unitIndex, targetIndex] { SetUnitTarget(unitIndex, targetIndex); })) {
        return true;
    }
    if (CUnit* unit = GetUnitAt(unitIndex)) {
        // A target index that names no unit also ends in null, so it clears the target just as a
        // negative one does.
        unit->SetTarget(targetIndex < 0 ? nullptr : GetUnitAt(targetIndex));
    }
    return true;
}

int32_t CBattleWorld::GetPlayerTargetIndex() const {
    const CUnit* target = m_playerUnit ? m_playerUnit->GetTarget() : nullptr;
    return target ? GetUnitIndex(target) : -1;
}

void CBattleWorld::ReleaseRemotePlayer(int32_t player) {
    if (QueueFromNetwork([this, player] { ReleaseRemotePlayer(player); })) {
        return;
    }
    // Even on the application thread the player is just noted, because the call may come in the
    // middle of a step, while the remote controller is in use. The list is touched on the
    // application thread alone and so needs no lock.
    m_departedPlayers.push_back(player);
}

void CBattleWorld::HandOverDepartedPlayers() {
    // Nothing called in this loop may add to m_departedPlayers, since a push_back would invalidate
    // the iteration. A player listed twice does no harm: the second pass finds no remote
    // controller left for that number.
    for (const int32_t player : m_departedPlayers) {
        for (CSquad* squad = GetFirstSquad(); squad; squad = static_cast<CSquad*>(squad->GetNext())) {
            for (int32_t slot = 0; slot < kSquadSlots; ++slot) {
                CSquadMember* member = squad->GetMember(slot);
                auto* remote = member ? dynamic_cast<CRemoteController*>(member->GetController()) : nullptr;
                // The search goes on after a match, because one player may drive several members.
                if (!remote || remote->GetPlayer() != player) {
                    continue;
                }
                ControllerSetup setup;
                setup.Kind = kControllerInert;
                setup.Side = squad->GetCountry();
                setup.Squad = squad;
                setup.Member = member;
                setup.Unit = member->GetUnit();
                // The remote pointer must not be used after this line, since the member gives up
                // that controller here.
                member->HandOverController(m_aiMgr->CreateController(setup));
                // Nobody drives it any more: it stops where it is.
                if (CUnit* unit = member->GetUnit()) {
                    // The braces zero the whole block. Without it the unit would go on with the
                    // last control it was given.
                    const ControlBlock still{};
                    unit->SetControl(&still);
                }
            }
        }
    }
    m_departedPlayers.clear();
}

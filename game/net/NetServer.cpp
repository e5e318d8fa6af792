/*
 * Runs the host's side of a session: it takes arrivals from the session server, checks them,
 * applies them to the menus or the battle, and passes accepted lobby actions on to the players.
 * Bytes from a player go through OnReceive, which sorts engine messages from game messages and
 * counts each refusal against the sender. Lobby actions are first offered to the menus, whose
 * roster decides, and are relayed only when taken. Chat and voice resolve a mode and group to
 * players, from the battle world when there is one and otherwise from the lobby roster. The
 * session lock is taken around work on the shared roster and chat list.
 */
#include "game/net/NetServer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/DebugLog.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/SquadMember.h"
#include "game/battle/UnitController.h"
#include "game/net/BattleGroups.h"
#include "game/net/EngineMessages.h"
#include "game/net/GameProtocol.h"
#include "game/net/NetMenuLink.h"
#include "game/net/YPlayServer.h"
#include "game/net/YPlaySession.h"
#include "game/shell/PlayerData.h"

// Ids are packed without gaps in slot order: slots holding player 5, the local player, nobody and
// player 7 give ids 5 and 7 and the count 2. Players beyond limit are left out and not counted.
int32_t OtherPlayersOfSquad(const CNetMenuLink& menu, int32_t squad, const SessionPlayer* local, uint32_t* ids,
                            int32_t limit) {
    int32_t count = 0;
    for (int32_t slot = 0; slot < kLobbySlots; ++slot) {
        SessionPlayer* p = menu.GetSlotPlayerId(squad, slot);
        if (p != nullptr && p != local && count < limit) ids[count++] = p->id;
    }
    return count;
}

namespace {

// The lobby messages a player sends by clicking: each may come again and again.
bool IsLobbyAction(uint16_t id) {
    switch (id) {
    case kMsgJoinSquad:
    case kMsgLeaveSquad:
    case kMsgSquadName:
    case kMsgEquipment:
    case kMsgMemberMode:
    case kMsgReady:
    case kMsgReserved1008: return true;
    default: return false;
    }
}

}  // namespace

// A null player never gets a seat: either some empty slot compares equal to it, or every slot is
// full and the wanted one is taken.
bool IsSeatFree(const CNetMenuLink& menu, const SessionPlayer* player, int32_t squad, int32_t slot) {
    for (int32_t s = 0; s < kLobbySquads; ++s)
        for (int32_t k = 0; k < kLobbySlots; ++k)
            if (menu.GetSlotPlayerId(s, k) == player) return false;
    return menu.GetSlotPlayerId(squad, slot) == nullptr;
}

CNetServer::CNetServer(CYPlaySession* session, CNetMenuLink* const* menu, CBattleScene* const* battle,
                       TransportFactory transports)
    : m_session(session), m_engine(std::make_unique<CYPlayServer>(std::move(transports))), m_menu(menu),
      m_battle(battle) {}

CNetServer::~CNetServer() = default;

bool CNetServer::Init() { return m_engine->Init(m_session, this); }

// Refusals and rates are kept per player id, so they are emptied before a new session in which the
// same ids may stand for other players.
bool CNetServer::HostSession(const HostSettings* settings) {
    m_refused.clear();
    m_chatRate.Clear();
    m_lobbyRate.Clear();
    return m_engine->CreateSession(settings);
}

bool CNetServer::CloseSession() { return m_engine->ReleseSession(); }

uint32_t CNetServer::GetHostPlayerId() const { return m_engine->GetServerPlayerId(); }

// Looks up with find, so that asking about a player adds no entry to the map.
int32_t CNetServer::GetRefusedCount(uint32_t player) const {
    const auto found = m_refused.find(player);
    return found == m_refused.end() ? 0 : found->second;
}

bool CNetServer::OnMessage(uint32_t type, const void* message) {
    if (message == nullptr) return false;
    switch (type) {
    case kNetMsgCreatePlayer: {
        const auto* m = static_cast<const NetPlayerMessage*>(message);
        SessionPlayer* player = m->player;
        m_chatRate.Join(m->id, m->address != nullptr ? m->address : "");
        m_lobbyRate.Join(m->id, m->address != nullptr ? m->address : "");
        {
            // The guard covers the menus' roster change only and is released before the newcomer
            // is sent the state of the lobby.
            SessionGuard guard(*m_session);
            if (Menu() != nullptr) Menu()->OnPlayerEnter(player);
        }
        SyncNewcomer(player);
        // The voice target is a list of player ids worked out from the group at the time, so it is
        // worked out again whenever the players change.
        if (m_session->GetLocalRole() == CYPlaySession::kHostAndPlayer) SetVoiceTarget(m_voiceMode, m_voiceGroup);
        return true;
    }
    case kNetMsgDestroyPlayer: {
        const auto* m = static_cast<const NetPlayerMessage*>(message);
        {
            SessionGuard guard(*m_session);
            if (Menu() != nullptr) Menu()->OnPlayerLeave(m->player);
        }
        // Its machine stops at the next step; nothing keeps the player's record.
        if (CBattleWorld* world = World()) world->ReleaseRemotePlayer(static_cast<int32_t>(m->id));
        // The counts go with the player, so a later player under the same id starts with none.
        m_refused.erase(m->id);
        m_chatRate.Leave(m->id);
        m_lobbyRate.Leave(m->id);
        // Comes after the menus and the world let go of the player, so the new target list no
        // longer holds its id.
        if (m_session->GetLocalRole() == CYPlaySession::kHostAndPlayer) SetVoiceTarget(m_voiceMode, m_voiceGroup);
        return true;
    }
    case kNetMsgReceive: {
        const auto* m = static_cast<const NetReceiveMessage*>(message);
        OnReceive(m->player, m->data, m->size);
        return true;
    }
    default:
        return false;
    }
}

void CNetServer::OnReceive(SessionPlayer* sender, const uint8_t* data, size_t size) {
    // A player on the way out is not listened to any more.
    if (sender == nullptr || GetRefusedCount(sender->id) >= kRefusalBudget) return;
    // Engine messages are told apart first, because they are not in the game message format. Of
    // these a player may send only the chat request.
    if (const auto type = EngineTypeOf(data, size)) {
        if (*type == kChatRequestMsg) {
            OnChatRequest(sender, data, size);
        } else {
            Refuse(sender, "engine message from a player");
        }
        return;
    }
    Refusal why = Refusal::None;
    const auto message = DecodeGameMessage(data, size, &why);
    if (!message) {
        Refuse(sender, "malformed game message");
        return;
    }
    // The limit is applied before the action touches the roster or is relayed, so a flood of
    // clicks is not multiplied to every player.
    if (IsLobbyAction(message->id) && !m_lobbyRate.Take(sender->id)) {
        Refuse(sender, "lobby actions faster than anyone clicks");
        return;
    }
    // Held until the handler returns, so that the seat check, the menus' change and the relay see
    // one unchanged roster.
    SessionGuard guard(*m_session);
    switch (message->id) {
    case kMsgJoinSquad: OnJoinSquad(sender, *message); break;
    case kMsgLeaveSquad: OnLeaveSquad(sender, *message); break;
    case kMsgSquadName: OnSquadName(sender, *message); break;
    case kMsgEquipment: OnEquipment(sender, *message); break;
    case kMsgMemberMode: OnMemberMode(sender, *message); break;
    case kMsgReady: OnReady(sender, *message); break;
    case kMsgReserved1008: OnReserved(sender); break;
    default: OnBattleMessage(sender, *message); break;
    }
}

// The request is checked in three steps: its form, the sender's rate, then its group. Each failure
// costs one refusal, and the sender's id comes from the connection's record, not from the message.
void CNetServer::OnChatRequest(SessionPlayer* sender, const uint8_t* data, size_t size) {
    const auto request = DecodeChatRequestMsg(data, size);
    if (!request) {
        Refuse(sender, "chat request without its terminator");
        return;
    }
    if (!m_chatRate.Take(sender->id)) {
        Refuse(sender, "chat faster than anyone types");
        return;
    }
    if (!RouteChat(sender->id, request->mode, request->group, request->text)) Refuse(sender, "chat to no such group");
}

void CNetServer::Refuse(SessionPlayer* sender, const char* what) {
    if (sender == nullptr) return;
    DebugPrint("refused from player %u: %s", sender->id, what);
    // The test is for equality, so the disconnect is asked for once, on the refusal that reaches
    // the budget. From then on OnReceive drops whatever the player still sends.
    if (++m_refused[sender->id] == kRefusalBudget) m_engine->DisconnectPlayer(sender->id);
}

// Only joining and leaving concern a seat, so other actions pass. Menu() must not be null here;
// LobbyAction checks that before calling.
bool CNetServer::SeatIsFree(SessionPlayer* sender, const GameMessage& message) const {
    // A player sits in one slot at most, never takes another's and leaves only its own.
    if (message.id == kMsgJoinSquad) return IsSeatFree(*Menu(), sender, message.squad, message.slot);
    if (message.id == kMsgLeaveSquad) return Menu()->GetSlotPlayerId(message.squad, message.slot) == sender;
    return true;
}

// The action is the sender's, whatever player id the message carries: the host writes in the
// sender's own when it passes the action on.
bool CNetServer::LobbyAction(SessionPlayer* sender, const GameMessage& message) {
    if (Menu() == nullptr || sender == nullptr) return false;
    if (!SeatIsFree(sender, message)) {
        // Two players reaching for one slot, or a click on a lobby not yet brought up to date:
        // refused, but no sign of abuse.
        DebugPrint("lobby action for a slot taken or not the player's: %u", sender->id);
        return false;
    }
    CNetMenuLink* menu = Menu();
    bool taken = false;
    switch (message.id) {
    case kMsgJoinSquad: taken = menu->OnJoinSquad(sender, message.squad, message.slot); break;
    case kMsgLeaveSquad: taken = menu->OnLeaveSquad(message.squad, message.slot); break;
    case kMsgSquadName: taken = menu->OnNetEvent2(message.squad, message.name); break;
    case kMsgEquipment: taken = menu->OnNetEvent3(sender, &message.machine, &message.equipment[0]); break;
    case kMsgMemberMode: taken = menu->OnStatus(sender, message.status); break;
    case kMsgReady: taken = menu->OnReady(sender, message.ready); break;
    default: break;
    }
    // An action the menus turn down is not relayed, so the players are not told of a change the
    // host's own lobby did not make.
    if (!taken) return false;
    Relay(sender, message);
    return true;
}

// Used for the two actions that change who sits where. The voice target is renewed only after a
// success, when the roster already shows the new seat.
bool CNetServer::SeatAction(SessionPlayer* sender, const GameMessage& message) {
    const bool taken = LobbyAction(sender, message);
    // Who sits where decides whom the host's voice reaches.
    if (taken && m_session->GetLocalRole() == CYPlaySession::kHostAndPlayer) SetVoiceTarget(m_voiceMode, m_voiceGroup);
    return taken;
}

bool CNetServer::OnJoinSquad(SessionPlayer* sender, const GameMessage& message) { return SeatAction(sender, message); }

bool CNetServer::OnLeaveSquad(SessionPlayer* sender, const GameMessage& message) { return SeatAction(sender, message); }

bool CNetServer::OnSquadName(SessionPlayer* sender, const GameMessage& message) { return LobbyAction(sender, message); }

bool CNetServer::OnEquipment(SessionPlayer* sender, const GameMessage& message) { return LobbyAction(sender, message); }

bool CNetServer::OnMemberMode(SessionPlayer* sender, const GameMessage& message) { return LobbyAction(sender, message); }

bool CNetServer::OnReady(SessionPlayer* sender, const GameMessage& message) { return LobbyAction(sender, message); }

// Accepted without effect: it is neither relayed nor refused, though from the network it still
// uses up the sender's lobby rate.
bool CNetServer::OnReserved(SessionPlayer*) { return true; }

// Works on a copy because the message is const and its player id is replaced; without a sender the
// id is 0.
void CNetServer::Relay(SessionPlayer* sender, const GameMessage& message) {
    GameMessage relayed = message;
    relayed.player = sender != nullptr ? sender->id : 0;
    SendTo(0, relayed);
}

// Player 0 addresses every player, as Relay and SendToAll use it; any other id addresses that
// player alone.
void CNetServer::SendTo(uint32_t player, const GameMessage& message) {
    const std::vector<uint8_t> bytes = EncodeGameMessage(message);
    m_engine->Send(player, bytes.data(), bytes.size());
}

// Brings one newcomer up to date by replaying the lobby as ordinary messages. For player 5 in
// squad 1, slot 2, it gets a join for that slot, then 5's equipment, then 5's ready flag. Without
// menus there is no lobby to replay, which counts as success.
bool CNetServer::SyncNewcomer(SessionPlayer* player) {
    CNetMenuLink* menu = Menu();
    if (menu == nullptr || player == nullptr) return true;
    // Gives null for an empty slot and for the newcomer itself, so it is not told about its own
    // seat.
    const auto seated = [&](int32_t squad, int32_t slot) -> SessionPlayer* {
        SessionPlayer* p = menu->GetSlotPlayerId(squad, slot);
        return p == player ? nullptr : p;
    };
    // All seats go out before any equipment or ready flag, because those messages name only the
    // player and not the slot.
    for (int32_t squad = 0; squad < kLobbySquads; ++squad)
        for (int32_t slot = 0; slot < kLobbySlots; ++slot)
            if (SessionPlayer* p = seated(squad, slot)) SendTo(player->id, MakeMessage(kMsgJoinSquad, p->id, squad, slot));
    for (int32_t squad = 0; squad < kLobbySquads; ++squad) {
        const CPlayerData* data = menu->GetPlayerData(squad);
        if (data == nullptr) continue;
        for (int32_t slot = 0; slot < kLobbySlots; ++slot) {
            SessionPlayer* p = seated(squad, slot);
            if (p == nullptr) continue;
            GameMessage equipment = MakeMessage(kMsgEquipment, p->id);
            // A member without a machine, like an empty weapon slot below, leaves the key as
            // MakeMessage set it.
            if (const UnitKey* unit = data->GetMemberUnit(slot)) {
                equipment.machine = MakeItemKey(unit->Country, unit->Type, unit->Reg);
            }
            for (int32_t i = 0; i < kEquipmentSlots; ++i) {
                if (const WeaponKey* weapon = data->GetMemberWeapon(slot, i)) {
                    equipment.equipment[i] = MakeItemKey(weapon->Country, weapon->Type, weapon->Reg);
                }
            }
            SendTo(player->id, equipment);
            GameMessage ready = MakeMessage(kMsgReady, p->id);
            // Whatever nonzero value the menus keep is sent as 1.
            ready.ready = menu->GetSlotReady(squad, slot) != 0 ? 1 : 0;
            SendTo(player->id, ready);
        }
    }
    return true;
}

// The list is linked from oldest to newest, so the last entry is the newest; an empty list gives
// null. DeliverOwnChat calls this while holding the lock itself, so the lock has to be recursive.
const ChatEntry* CNetServer::NewestChat() const {
    SessionGuard guard(*m_session);
    const ChatEntry* newest = m_session->GetChatList()->first;
    while (newest != nullptr && newest->next != nullptr) newest = newest->next;
    return newest;
}

// before is the newest line as it was ahead of the sending. If the newest is still the same entry,
// nothing was added for the host and nothing is shown, which avoids repeating an old line.
void CNetServer::DeliverOwnChat(const ChatEntry* before) {
    SessionGuard guard(*m_session);
    const ChatEntry* newest = NewestChat();
    // Only a line that reached the host's own list is shown.
    if (newest == nullptr || newest == before) return;
    if (Menu() != nullptr) {
        Menu()->OnChat(newest);
    } else if (CBattleWorld* world = World()) {
        world->ShowMessage(newest->text);
    }
}

// False means only that the group does not exist, which OnChatRequest counts as a refusal. A line
// that is valid but reaches nobody answers true.
bool CNetServer::RouteChat(uint32_t sender, int32_t mode, int32_t group, const char* text) {
    if (mode < 0 || mode > 2) return true;  // a mode that names no group: the line reaches nobody
    // Must be taken before anything is sent, or the new line could not be told from the old one.
    const ChatEntry* before = NewestChat();
    if (mode == 0) {
        m_engine->BroadcastChat(sender, text);
        DeliverOwnChat(before);
        return true;
    }
    // An attached battle takes precedence: groups are then made of squad members in the world, not
    // of lobby seats.
    if (CBattleWorld* world = World()) return RouteBattleChat(*world, sender, mode, group, text);
    CNetMenuLink* menu = Menu();
    if (menu == nullptr) return true;
    // The meaning of a group depends on the session's game mode, so the same mode and group can
    // give another squad in another kind of session.
    const int32_t squad = LobbySquadOf(mode, group, menu->GetSessionSettings().mode);
    if (squad == kNoSuchGroup) return false;
    if (squad == kNobody) return true;
    SessionPlayer* local = m_session->GetPlayerList()->local;
    for (int32_t slot = 0; slot < kLobbySlots; ++slot) {
        SessionPlayer* p = menu->GetSlotPlayerId(squad, slot);
        if (p == nullptr) continue;
        // The host's own player is not reached through the engine: its line is added to the
        // session's list directly and then shown.
        if (p == local) {
            m_session->AddChat(sender, text);
            DeliverOwnChat(before);
        } else {
            m_engine->SendChatTo(sender, p->id, text);
        }
    }
    return true;
}

// The host's own player among the group gets the line in its own list and log; each remote
// player of the group gets it sent.
bool CNetServer::RouteBattleChat(const CBattleWorld& world, uint32_t sender, int32_t mode, int32_t group, const char* text) {
    std::vector<CSquadMember*> members;
    GroupMembers(world, mode, group, members);
    const ChatEntry* before = NewestChat();
    for (const CSquadMember* member : members) {
        const CUnitController* controller = member->GetController();
        if (controller != nullptr && controller->GetKind() == kControllerPlayer) {
            m_session->AddChat(sender, text);
            DeliverOwnChat(before);
        } else if (const uint32_t player = RemotePlayerOf(member)) {
            m_engine->SendChatTo(sender, player, text);
        }
    }
    return true;
}

// Turns a group into player ids for the engine. In the lobby, group 1 with the host's player and
// players 5 and 7 gives the ids 5 and 7 and the count 2. The session events above call it again
// with the remembered mode and group.
bool CNetServer::SetVoiceTarget(int32_t mode, int32_t group) {
    // Eight places hold two squads of four. The zeros matter for mode 0, where the count of 1
    // passes on the first entry as it stands.
    uint32_t ids[8] = {};
    int32_t count = 0;
    if (const CBattleWorld* world = World()) {
        // Mode 0: the one id 0, every player.
        count = mode == 0 ? 1 : GroupRemotePlayers(*world, *m_session, mode, group, ids, 8);
    } else if (CNetMenuLink* menu = Menu()) {
        // In the lobby, modes 1 and 2 both reach the other players of squad `group`.
        if (mode != 0 && group != 0 && group != 1) return false;
        count = mode == 0 ? 1 : OtherPlayersOfSquad(*menu, group, m_session->GetPlayerList()->local, ids, 8);
    }
    // A group with no other players gives the count 0 and a null list.
    m_engine->ChangeVoiceTarget(count, count > 0 ? ids : nullptr);
    // Remembered even when the group is empty or neither battle nor menus are attached, so the
    // choice takes effect once players arrive. A lobby group that does not exist returns earlier
    // and leaves the previous choice standing.
    m_voiceMode = mode;
    m_voiceGroup = group;
    return true;
}

// For messages that consist of their id alone, with no player or slot filled in.
void CNetServer::SendToAll(uint16_t id) { SendTo(0, MakeMessage(id)); }

// True says only that the message was handed on for sending. The host's own menus are not called
// from here; the same goes for the two orders below.
bool CNetServer::SendMissionStart() {
    SendToAll(kMsgMissionStart);
    return true;
}

bool CNetServer::SendResume() {
    SendToAll(kMsgResume);
    return true;
}

bool CNetServer::SendWithdraw() {
    SendToAll(kMsgWithdraw);
    return true;
}

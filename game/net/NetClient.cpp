/*
 * Runs a player's end of a session: it sends this machine's lobby choices, input, unit state,
 * targets and orders to the host, and applies what comes back to the menu and the battle world. A
 * remote client encodes messages for the engine client, while the host's own client has no wire
 * for them and calls the host peer directly. Incoming data enters at OnMessage, is split into
 * engine and game messages, and reaches the lobby or, through OnBattleMessage, the world. Refused
 * messages add up until m_leaving is set, which the next step of Update turns into a departure.
 * Init comes before anything else, and AttachBattle before battle traffic.
 */
#include "game/net/NetClient.h"

#include <algorithm>
#include <cstring>

#include "engine/core/DebugLog.h"
#include "game/battle/BattleScene.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/Message.h"
#include "game/battle/SquadMember.h"
#include "game/battle/UnitController.h"
#include "game/data/ListKey.h"
#include "game/net/BattleGroups.h"
#include "game/net/EngineMessages.h"
#include "game/net/GameProtocol.h"
#include "game/net/NetMenuLink.h"
#include "game/net/NetServer.h"
#include "game/net/UnitStateBounds.h"
#include "game/net/YPlaySession.h"
#include "game/units/Unit.h"
#include "platform/time/Clock.h"

namespace {

// The menu screen on which a mission start is accepted; on another screen the message is dropped.
constexpr int32_t kLobbyScreen = 15;

}  // namespace

// Menu and battle are passed as pointers to the owner's pointers and looked up at each use, so
// either may appear or vanish during a session. The variables pointed to must outlive this client.
CNetClient::CNetClient(CYPlaySession* session, CNetMenuLink* const* menu, CBattleScene* const* battle,
                       TransportFactory transports)
    : m_session(session), m_engine(std::make_unique<CYPlayClient>(std::move(transports))), m_menu(menu),
      m_battle(battle) {}

CNetClient::~CNetClient() = default;

// A null m_host marks a remote client, and Send and Update choose their path by it. With remote
// set, the host argument is ignored.
bool CNetClient::Init(bool remote, CNetServer* host) {
    m_host = remote ? nullptr : host;
    return m_engine->Init(m_session, remote, this);
}

// One step: take in messages, finish a pending departure, then send battle traffic and run the
// battle. Messages are taken in first so that this frame's battle already sees their effect.
bool CNetClient::Update(int32_t frame) {
    if (m_host == nullptr) m_engine->Pump();
    if (m_leaving) {
        // The host kept sending what this game never sends: leave as if it had closed.
        m_leaving = false;
        // The engine client is released only here, after Pump has returned, because Refuse runs
        // inside a message callback from it. It is then set up again as remote, ready for another
        // join with a fresh refusal count.
        m_refused = 0;
        m_engine->Release();
        m_engine->Init(m_session, true, this);
        if (*m_battle == nullptr && Menu() != nullptr) Menu()->OnServerClosed();
    }
    CBattleWorld* world = World();
    if (world == nullptr) return true;
    SendBattleInput();
    // Only a change of target is sent; m_previousTarget holds the last one reported.
    const int32_t target = world->GetPlayerTargetIndex();
    if (target != m_previousTarget) {
        m_previousTarget = target;
        SendTarget(m_ownUnit, target);
    }
    // The host's own client: the host peer runs the frame.
    if (m_host == nullptr) (*m_battle)->Update();
    // The unsigned cast also covers a frame count that starts over: with the last state at frame
    // 500 and frame now 3, the difference -497 becomes 4294966799, so a state goes out at once and
    // timing continues from 3.
    if (static_cast<uint32_t>(frame - m_lastStateFrame) >= kStateInterval) {
        SendUnitState(frame);
        m_lastStateFrame = frame;
    }
    return true;
}

// Keeps the world and this player's unit, squad and slot, which stamp outgoing input and shield
// the own unit from the host's states. A null world resets the three indices to -1. kMsgResume
// replaces m_world alone, so the indices remain those set here.
void CNetClient::AttachBattle(CBattleWorld* world) {
    m_world = world;
    m_ownUnit = world ? world->GetPlayerUnitIndex() : -1;
    m_ownSquad = world ? world->GetPlayerSquadIndex() : -1;
    m_ownSlot = world ? world->GetPlayerSlot() : -1;
}

// m_world counts only while a battle exists, so a pointer left over from an ended battle is not
// handed out.
CBattleWorld* CNetClient::World() const { return *m_battle != nullptr ? m_world : nullptr; }

// Sent when an axis or an action changed since the previous frame, and in every frame in which
// an action is held.
void CNetClient::SendBattleInput() {
    // Without a recorder the state stays neutral, so whatever was held before is sent once as
    // released.
    ActionState now{};
    if (CInputRecorder* recorder = (*m_battle)->GetRecorder()) recorder->GetActionState(now);
    // The wheel is left out of the comparison because the input record does not carry it.
    bool changed = now.mouseY != m_previousInput.mouseY || now.strafe != m_previousInput.strafe ||
                   now.mouseX != m_previousInput.mouseX || now.forward != m_previousInput.forward;
    // An action held in frames 1 to 3 and released in 4 is sent in all four frames, then no more.
    // An axis held steady is sent only when it changes.
    for (int i = 0; i < kActionCount; ++i) changed = changed || now.actions[i] != m_previousInput.actions[i] || now.actions[i] != 0;
    if (changed) SendInput(now);
    m_previousInput = now;
}

bool CNetClient::EnumSessions(const char* hostName, int32_t port) { return m_engine->EnumSession(hostName, port); }

const HostList* CNetClient::GetSessionList() const { return &m_engine->GetHostList(); }

const HostListEntry* CNetClient::GetJoinedSession() const { return m_engine->GetJoinedSession(); }

bool CNetClient::ClearSessionList() { return m_engine->ClearHostList(); }

// Clears what the previous session left behind; a pending m_leaving would make the next Update
// release the session just being joined.
bool CNetClient::JoinSession(int32_t index, const char* playerName) {
    m_refused = 0;
    m_leaving = false;
    return m_engine->JoinSession(index, playerName);
}

// Chat goes through the engine client even for the host's own player, unlike the game messages in
// Send.
bool CNetClient::SendChat(int32_t mode, int32_t group, const char* text) {
    m_engine->SendChat(mode, group, text);
    return true;
}

// True means the message was handed over, not that it arrived or was accepted.
bool CNetClient::Send(const GameMessage& message) {
    if (m_host == nullptr) {
        const std::vector<uint8_t> bytes = EncodeGameMessage(message);
        m_engine->Send(bytes.data(), bytes.size());
        return true;
    }
    // The host's own player: straight to the host peer, which treats it like any player's.
    SessionPlayer* own = m_session->GetPlayerList()->local;
    // An id not listed here is silently dropped. The message skips encoding and decoding, so its
    // fields reach the host peer as the Send methods filled them.
    switch (message.id) {
    case kMsgJoinSquad: m_host->OnJoinSquad(own, message); break;
    case kMsgLeaveSquad: m_host->OnLeaveSquad(own, message); break;
    case kMsgSquadName: m_host->OnSquadName(own, message); break;
    case kMsgEquipment: m_host->OnEquipment(own, message); break;
    case kMsgMemberMode: m_host->OnMemberMode(own, message); break;
    case kMsgReady: m_host->OnReady(own, message); break;
    case kMsgReserved1008: m_host->OnReserved(own); break;
    case kMsgInput: m_host->OnInput(message.input); break;
    // Needs at least one state in the message; SendUnitState puts in exactly one.
    case kMsgUnitState: m_host->OnUnitState(message.states[0]); break;
    case kMsgOrder: m_host->OnOrder(message); break;
    case kMsgTarget: m_host->OnTarget(message); break;
    default: break;
    }
    return true;
}

// Needs an attached world: the -1 of an unset squad or slot would narrow to 255, outside the
// lobby's ranges.
bool CNetClient::SendInput(const ActionState& state) {
    GameMessage message = MakeMessage(kMsgInput);
    message.input = PackInput(state, static_cast<uint8_t>(m_ownSquad), static_cast<uint8_t>(m_ownSlot));
    return Send(message);
}

// Having no battle or no unit of one's own is not a failure: nothing is sent and the result is
// still true.
bool CNetClient::SendUnitState(int32_t frame) {
    CBattleWorld* world = World();
    const CUnit* unit = world ? world->GetPlayerUnit() : nullptr;
    if (unit == nullptr) return true;
    GameMessage message = MakeMessage(kMsgUnitState);
    message.states.push_back(UnitStateOf(*world, *unit, frame));
    return Send(message);
}

// Squad and slot name the issuer. A non-null order must point to at least kOrderSize (108)
// readable bytes, as that many are copied whatever it holds; a null one is sent as zeros.
bool CNetClient::SendOrder(int32_t squad, int32_t slot, const void* order) {
    GameMessage message = MakeMessage(kMsgOrder, 0, squad, slot);
    if (order != nullptr) std::memcpy(message.order, order, sizeof message.order);
    return Send(message);
}

bool CNetClient::SendTarget(int32_t unit, int32_t target) {
    GameMessage message = MakeMessage(kMsgTarget);
    message.unit = unit;
    message.target = target;
    return Send(message);
}

// The player field stays 0; on the direct path the host peer gets the sender as a separate
// argument.
bool CNetClient::SendJoinSquad(int32_t squad, int32_t slot) {
    return Send(MakeMessage(kMsgJoinSquad, 0, squad, slot));
}

bool CNetClient::SendLeaveSquad(int32_t squad, int32_t slot) {
    return Send(MakeMessage(kMsgLeaveSquad, 0, squad, slot));
}

bool CNetClient::SendSquadName(int32_t squad, const char* name) {
    GameMessage message = MakeMessage(kMsgSquadName, 0, squad);
    // The length is worked out only for a non-null name, since strlen must not be given null.
    CopyNetText(message.name, sizeof message.name, name, name == nullptr ? 0 : std::strlen(name));
    return Send(message);
}

// A null machine or equipment leaves its keys zero. Equipment, when given, must hold 11 entries.
bool CNetClient::SendEquipment(const UnitKey* machine, const WeaponKey* equipment) {
    GameMessage message = MakeMessage(kMsgEquipment);
    if (machine != nullptr) message.machine = MakeItemKey(machine->Country, machine->Type, machine->Reg);
    for (size_t i = 0; equipment != nullptr && i < 11; ++i) {
        message.equipment[i] = MakeItemKey(equipment[i].Country, equipment[i].Type, equipment[i].Reg);
    }
    return Send(message);
}

bool CNetClient::SendMemberMode(int32_t status) {
    GameMessage message = MakeMessage(kMsgMemberMode);
    message.status = status;
    return Send(message);
}

bool CNetClient::SendReady(uint8_t ready) {
    GameMessage message = MakeMessage(kMsgReady);
    // Reduced to 0 or 1, because decoding refuses a ready flag outside its range.
    message.ready = ready != 0 ? 1 : 0;
    return Send(message);
}

bool CNetClient::SendReserved() { return Send(MakeMessage(kMsgReserved1008)); }

// Works out the ids that hear this player and remembers mode and group, so the same choice can be
// worked out again when players arrive, leave or change seats. In a battle the world's groups
// decide, otherwise the lobby's seats. With neither a battle nor a menu the count stays 0, even
// for mode 0. The 8 ids match the lobby's 2 squads of 4 slots.
bool CNetClient::SetVoiceTarget(int32_t mode, int32_t group) {
    uint32_t ids[8] = {};
    int32_t count = 0;
    if (const CBattleWorld* world = World()) {
        // Mode 0: the one id 0, every player.
        count = mode == 0 ? 1 : GroupRemotePlayers(*world, *m_session, mode, group, ids, 8);
    } else if (CNetMenuLink* menu = Menu()) {
        // In a co-operative lobby (game mode 1), mode 2 with group 1 still gives squad 0, so the
        // other players seated there are addressed.
        const int32_t squad = mode == 0 ? kNobody : LobbySquadOf(mode, group, menu->GetSessionSettings().mode);
        // Returns before anything is stored, so the earlier voice target and choice stay in force.
        if (squad == kNoSuchGroup) return false;
        if (mode == 0) count = 1;  // id 0: every player
        if (squad >= 0) count = OtherPlayersOfSquad(*menu, squad, m_session->GetPlayerList()->local, ids, 8);
    }
    m_engine->ChangeVoiceTarget(count, count > 0 ? ids : nullptr);
    m_voiceMode = mode;
    m_voiceGroup = group;
    return true;
}

bool CNetClient::OnMessage(uint32_t type, const void* message) {
    if (message == nullptr) return false;
    switch (type) {
    case kNetMsgTerminateSession:
        // The menu hears of the closing only when no battle is running.
        if (*m_battle == nullptr && Menu() != nullptr) Menu()->OnServerClosed();
        return true;
    case kNetMsgEnumHostsResponse:
        if (Menu() != nullptr) Menu()->OnSessionListChanged();
        return true;
    case kNetMsgReceive: {
        const auto* m = static_cast<const NetReceiveMessage*>(message);
        // Pump may deliver more messages after the refusal that set m_leaving. They are ignored
        // except for departures, which must still reach the lobby and the world so that neither
        // keeps a player the session is dropping.
        if (m_leaving) {
            OnDepartureWhileLeaving(m->data, m->size);
        } else {
            OnReceive(m->player, m->data, m->size);
        }
        return true;
    }
    default:
        return false;
    }
}

void CNetClient::OnReceive(SessionPlayer*, const uint8_t* data, size_t size) {
    // Engine messages are recognised first; the rest must decode as a game message or count as a
    // refusal.
    if (const auto type = EngineTypeOf(data, size)) {
        OnEngineMessage(*type, data, size);
        return;
    }
    const auto message = DecodeGameMessage(data, size);
    if (!message) {
        Refuse("malformed game message");
        return;
    }
    OnGameMessage(*message);
}

// Works in two passes: the first decodes the message and finds its player, returning early on what
// cannot be used, and the second acts on lobby and world under the session guard.
void CNetClient::OnEngineMessage(int32_t type, const uint8_t* data, size_t size) {
    // The session client has already applied the message to the session's lists.
    SessionPlayer* player = nullptr;
    if (type == kCreatePlayerMsg) {
        const auto created = DecodeCreatePlayerMsg(data, size);
        if (created) player = m_session->FindPlayer(created->id);
    } else if (type == kDestroyPlayerMsg) {
        if (const auto id = DecodeIdMsg(type, data, size)) player = m_session->FindPlayer(*id);
    } else if (type == kPlayerIdMsg) {
        const auto id = DecodeIdMsg(type, data, size);
        if (!id) {
            Refuse("malformed own id");
            return;
        }
        // An id the session does not know leaves the lobby with no local player.
        player = m_session->FindPlayer(*id);
    } else if (type == kChatMsg) {
        const auto chat = DecodeChatMsg(data, size);
        if (!chat) {
            Refuse("malformed chat line");
            return;
        }
        // The session stored no line from a sender it does not know: the newest is an older one.
        if (m_session->FindPlayer(chat->sender) == nullptr) return;
    } else {
        return;  // a chat request is for the host
    }
    // An arrival or departure naming no player (or too short to name one) reaches the lobby with
    // none, which changes nothing.
    if (type == kDestroyPlayerMsg && player != nullptr && player == m_session->GetPlayerList()->local) {
        // Acting on it would take the local player out of the lobby while the session still holds
        // it as its own.
        Refuse("departure of this machine's own player");
        return;
    }
    // Depart takes a guard of its own while this one is held, so SessionGuard has to allow nesting
    // on one thread.
    SessionGuard guard(*m_session);
    CNetMenuLink* menu = Menu();
    switch (type) {
    case kCreatePlayerMsg:
        if (menu != nullptr) menu->OnPlayerEnter(player);
        // The newcomer may belong to the chosen voice group, so the ids are worked out again.
        SetVoiceTarget(m_voiceMode, m_voiceGroup);
        break;
    case kDestroyPlayerMsg:
        Depart(player);
        break;
    case kPlayerIdMsg:
        if (menu != nullptr) menu->SetLocalPlayer(player);
        break;
    case kChatMsg: {
        // New lines are at the tail of the list, so it is walked to the end; an empty list shows
        // nothing. The menu, when there is one, gets the line in preference to the battle.
        const ChatEntry* newest = m_session->GetChatList()->first;
        while (newest != nullptr && newest->next != nullptr) newest = newest->next;
        if (menu != nullptr && newest != nullptr) {
            menu->OnChat(newest);
        } else if (CBattleWorld* world = World(); world && newest != nullptr) {
            world->ShowMessage(newest->text);
        }
        break;
    }
    }
}

// The lobby and the world let go of the player first; the voice ids are worked out last, so that
// they come from the seats as they are after the departure.
void CNetClient::Depart(SessionPlayer* player) {
    SessionGuard guard(*m_session);
    if (CNetMenuLink* menu = Menu()) menu->OnPlayerLeave(player);
    // The player's machine stops here too at the next step.
    CBattleWorld* world = World();
    if (world != nullptr && player != nullptr) world->ReleaseRemotePlayer(static_cast<int32_t>(player->id));
    SetVoiceTarget(m_voiceMode, m_voiceGroup);
}

void CNetClient::OnDepartureWhileLeaving(const uint8_t* data, size_t size) {
    // A game message has no engine type, and an empty optional compares unequal, so it is dropped
    // here too.
    if (EngineTypeOf(data, size) != kDestroyPlayerMsg) return;
    const auto id = DecodeIdMsg(kDestroyPlayerMsg, data, size);
    SessionPlayer* player = id ? m_session->FindPlayer(*id) : nullptr;
    // The session layer keeps this machine's own record, and has none to free for an unknown id.
    if (player != nullptr && player != m_session->GetPlayerList()->local) Depart(player);
}

// Lobby messages are applied to the menu here, and ids not listed go on to OnBattleMessage.
// Without a menu the lobby changes are skipped, but joins and leaves still refresh the voice
// target.
void CNetClient::OnGameMessage(const GameMessage& message) {
    CNetMenuLink* menu = Menu();
    SessionPlayer* player = nullptr;
    // Only these messages need a player record; a leave names its seat by squad and slot alone.
    switch (message.id) {
    case kMsgJoinSquad:
    case kMsgEquipment:
    case kMsgMemberMode:
    case kMsgReady:
        // An id the session does not know gives no player, and the lobby then changes nothing.
        player = m_session->FindPlayer(message.player);
        break;
    default:
        break;
    }
    // The host seats a player in one slot at most, never in another's (the same seat again
    // changes nothing).
    if (message.id == kMsgJoinSquad && menu != nullptr && player != nullptr &&
        menu->GetSlotPlayerId(message.squad, message.slot) != player && !IsSeatFree(*menu, player, message.squad, message.slot)) {
        // A player in squad 0, slot 1 therefore cannot be moved to squad 1, slot 2 by a join
        // alone; the leave has to come first.
        Refuse("a join into a taken slot or for a seated player");
        return;
    }
    SessionGuard guard(*m_session);
    switch (message.id) {
    case kMsgJoinSquad:
        if (menu != nullptr) menu->OnJoinSquad(player, message.squad, message.slot);
        // Squad voice follows the seats, so it is refreshed after the seat has changed; the leave
        // below does the same.
        SetVoiceTarget(m_voiceMode, m_voiceGroup);
        break;
    case kMsgLeaveSquad:
        if (menu != nullptr) menu->OnLeaveSquad(message.squad, message.slot);
        SetVoiceTarget(m_voiceMode, m_voiceGroup);
        break;
    case kMsgSquadName:
        if (menu != nullptr) menu->OnNetEvent2(message.squad, message.name);
        break;
    case kMsgEquipment:
        // The keys point into the decoded message, which is gone once OnReceive returns.
        if (menu != nullptr) menu->OnNetEvent3(player, &message.machine, &message.equipment[0]);
        break;
    case kMsgMemberMode:
        if (menu != nullptr) menu->OnStatus(player, message.status);
        break;
    case kMsgReady:
        if (menu != nullptr) menu->OnReady(player, message.ready);
        break;
    case kMsgMissionStart:
        if (menu != nullptr && menu->GetScreenId() == kLobbyScreen) menu->OnMissionStart();
        break;
    // Unsigned subtraction keeps the result right when the 32-bit count wraps: sent at 4294967290
    // (carried as -6) and back at 4, it gives 10 ms.
    case kMsgEcho:
        // The time the echo took: this clock now against the time it was sent with.
        DebugPrint("テストメッセージPing時間(%ld)",
                   static_cast<long>(static_cast<int32_t>(platform::MonotonicMilliseconds() - static_cast<uint32_t>(message.time))));
        break;
    default:
        OnBattleMessage(message);
        break;
    }
}

void CNetClient::OnBattleMessage(const GameMessage& message) {
    if (*m_battle == nullptr) return;  // no battle here (any more): dropped
    // Handled before the World() check because this message can itself supply the world.
    if (message.id == kMsgResume) {
        m_world = (*m_battle)->GetWorld();
        (*m_battle)->SetPause(false);
        return;
    }
    if (message.id == kMsgWithdraw) {
        (*m_battle)->RequestWithdraw();
        return;
    }
    CBattleWorld* world = World();
    if (world == nullptr) return;
    switch (message.id) {
    // The copy takes sizeof(CMessage) bytes from the 108-byte order field, so CMessage must stay
    // trivially copyable and no larger than that.
    case kMsgOrder: {
        CMessage order;
        std::memcpy(&order, message.order, sizeof order);
        world->DeliverMessage(message.squad, message.slot, order);
        break;
    }
    case kMsgRelayedInput: {
        // Only a machine that another player drives takes relayed input.
        const CSquadMember* member = world->GetMember(message.input.squad, message.input.slot);
        const CUnitController* controller = member ? member->GetController() : nullptr;
        // An empty seat or one without a controller is refused as well.
        if (controller == nullptr || controller->GetKind() != kControllerRemote) {
            Refuse("input for a machine no remote player drives");
            break;
        }
        ActionState state;
        UnpackInput(message.input, state);
        world->PushRemoteInput(message.input.squad, message.input.slot, state);
        break;
    }
    case kMsgUnitStates:
        // All or nothing: one state off the battlefield discards the whole message, so no part of
        // it is applied.
        if (!std::all_of(message.states.begin(), message.states.end(),
                         [world](const NetUnitState& state) { return IsOnBattlefield(*world, state); })) {
            Refuse("unit states off the battlefield");
            break;
        }
        for (const NetUnitState& state : message.states) {
            // This machine's own unit is driven here; its state goes the other way.
            if (state.UnitIndex != m_ownUnit) world->ApplyUnitState(state);
        }
        break;
    case kMsgDurability: world->SetUnitDurability(message.unit, message.durability, message.flag); break;
    case kMsgWaypointReached: world->OnWaypointReachedAt(message.squad, message.slot); break;
    case kMsgAiInputs:
        for (const NetAiInput& input : message.aiInputs) world->IgnoreMessage(input.squad, input.slot, &input);
        break;
    case kMsgAiTargets:
        // Computer-driven machines only: this machine's own unit takes its target here. What
        // names no unit is passed over.
        for (const NetAiTarget& target : message.aiTargets) {
            // Each such entry counts as a refusal of its own, and the remaining entries are still
            // applied. With 20 units, a target of 19 is taken and 20 is passed over.
            if (target.unit == m_ownUnit) {
                Refuse("a computer's target for this machine's own unit");
            } else if (target.unit < world->GetUnitCount() && target.target < world->GetUnitCount()) {
                world->SetUnitTarget(target.unit, target.target);
            }
        }
        break;
    case kMsgText: world->ShowMessage(message.text); break;
    case kMsgTarget:
        // An index at or past the unit count is dropped without counting as a refusal.
        if (message.target < world->GetUnitCount()) world->SetUnitTarget(message.unit, message.target);
        break;
    default:
        // Well-formed messages that only travel towards the host, such as kMsgInput, end up here.
        Refuse("message the host does not send");
        break;
    }
}

// The count runs over the whole session and accepted messages do not lower it; JoinSession and the
// departure in Update reset it. The refusal that brings it to kRefusalBudget only sets the flag,
// since this runs inside the engine client's callback.
void CNetClient::Refuse(const char* what) {
    DebugPrint("refused from the host: %s", what);
    if (++m_refused >= kRefusalBudget) m_leaving = true;
}

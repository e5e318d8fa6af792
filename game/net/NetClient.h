#pragma once
// The client peer: sends this machine's lobby actions and chat, and hands what the host sends
// to the menus. Over the network (role 0) it owns the session client, which searches, joins
// and sends; as the host's own client (role 2) it hands each lobby action straight to the host
// peer with the host's own player as sender, and nothing goes over the network. What the host
// sends is checked like anything from the network: a malformed message changes nothing; after
// kRefusalBudget of them the client leaves the session as if the host had closed it. A lobby
// message, an arrival or a departure naming a player the session does not know reaches the
// lobby with no player, which changes nothing, and is not counted; this machine's own id
// naming such a player leaves the lobby with no local player (the session keeps its own).
// In battle it sends its player's input when it changes or an action is held, its target when
// it changes and its own machine's state every kStateInterval frames, runs the battle frame
// (over the network), and applies what the host sends to the world: other players' input,
// machine states, durabilities, targets. A host message for this machine's own unit or a
// member no remote player drives is refused like a malformed one.
// Runs on the application thread: Update pumps the session client, so every message changes
// the world between steps.
#include <cstdint>
#include <memory>

#include "game/net/NetPeer.h"
#include "game/net/SessionTransport.h"
#include "game/net/YPlayClient.h"
#include "game/shell/InputRecorder.h"

class CBattleScene;
class CBattleWorld;
class CNetMenuLink;
class CNetServer;
class CYPlaySession;
struct GameMessage;
struct UnitKey;
struct WeaponKey;

class CNetClient : public CNetPeer {
public:
    static constexpr int32_t kRefusalBudget = 16;
    static constexpr uint32_t kStateInterval = 30;

    CNetClient(CYPlaySession* session, CNetMenuLink* const* menu, CBattleScene* const* battle,
               TransportFactory transports = NetworkTransports());
    ~CNetClient() override;
    CNetClient(const CNetClient&) = delete;
    CNetClient& operator=(const CNetClient&) = delete;

    // remote: joins over the network; else the host's own client, bound to host.
    bool Init(bool remote, CNetServer* host);
    // The world of the battle that starts and this machine's unit, squad and slot in it.
    void AttachBattle(CBattleWorld* world);
    bool Update(int32_t frame);

    bool EnumSessions(const char* hostName, int32_t port);
    const HostList* GetSessionList() const;
    const HostListEntry* GetJoinedSession() const;
    bool ClearSessionList();
    bool JoinSession(int32_t index, const char* playerName);
    CYPlayClient* GetEngineClient() const { return m_engine.get(); }

    bool SendChat(int32_t mode, int32_t group, const char* text);
    bool SendJoinSquad(int32_t squad, int32_t slot);
    bool SendLeaveSquad(int32_t squad, int32_t slot);
    bool SendSquadName(int32_t squad, const char* name);
    bool SendEquipment(const UnitKey* machine, const WeaponKey* equipment);
    bool SendMemberMode(int32_t status);
    bool SendReady(uint8_t ready);
    bool SendReserved();
    bool SendInput(const ActionState& state);
    bool SendUnitState(int32_t frame);
    bool SendOrder(int32_t squad, int32_t slot, const void* order);
    bool SendTarget(int32_t unit, int32_t target);
    bool SetVoiceTarget(int32_t mode, int32_t group);

    bool OnMessage(uint32_t type, const void* message) override;

    // Refused messages from the host so far.
    int32_t GetRefusedCount() const { return m_refused; }

private:
    CNetMenuLink* Menu() const { return *m_menu; }
    bool Send(const GameMessage& message);
    void OnReceive(SessionPlayer* sender, const uint8_t* data, size_t size);
    void OnEngineMessage(int32_t type, const uint8_t* data, size_t size);
    void OnGameMessage(const GameMessage& message);
    void OnBattleMessage(const GameMessage& message);
    // A player who left: the menus and the world let go of it before the session layer frees
    // its record.
    void Depart(SessionPlayer* player);
    // While leaving only departures are taken, for that same reason.
    void OnDepartureWhileLeaving(const uint8_t* data, size_t size);
    void SendBattleInput();
    // The world while a battle scene is attached, else null.
    CBattleWorld* World() const;
    void Refuse(const char* what);

    CYPlaySession* m_session;
    std::unique_ptr<CYPlayClient> m_engine;
    CNetMenuLink* const* m_menu;
    CBattleScene* const* m_battle;
    CNetServer* m_host = nullptr;
    int32_t m_voiceMode = 0;
    int32_t m_voiceGroup = 0;
    int32_t m_lastStateFrame = 0;
    int32_t m_refused = 0;
    CBattleWorld* m_world = nullptr;
    int32_t m_ownUnit = -1;
    int32_t m_ownSquad = -1;
    int32_t m_ownSlot = -1;
    ActionState m_previousInput{};  // the snapshot of the previous battle frame
    int32_t m_previousTarget = -1;
    bool m_leaving = false;
};

#pragma once
// The network game manager: the one entry point of network play for the menus and the game
// flow. It owns the session record, the one network lock, the host peer and the client peer,
// and keeps the links to the current menus and battle scene that the peers deliver to. Its
// role decides which peers exist:
//   0 client            the client peer, joining a host over the network
//   1 host only         the host peer
//   2 host with player  the host peer, then a local client peer that hands the host's own
//                       lobby actions straight to the host peer, without the network
// Everything runs on the application thread: Update, once per frame (frame 0 in the menus),
// runs what the session's transport has queued, in arrival order. An operation that needs a
// peer the role does not have (or whose start failed) answers false.
#include <cstdint>
#include <memory>
#include <mutex>

#include "game/net/SessionAppData.h"
#include "game/net/SessionTransport.h"
#include "game/net/YPlayClient.h"

class CBattleScene;
class CNetClient;
class CNetMenuLink;
class CNetServer;
class CYPlaySession;
struct HostSettings;
struct SessionPlayerList;
struct UnitKey;
struct WeaponKey;

enum NetRole : int32_t { kNetRoleClient = 0, kNetRoleHostOnly = 1, kNetRoleHostAndPlayer = 2 };

class CNetGame {
public:
    // The port a search for a named host asks at, and a session is hosted on when its settings
    // name none.
    static constexpr int32_t kSearchPort = 2309;

    explicit CNetGame(TransportFactory transports = NetworkTransports());
    virtual ~CNetGame();
    CNetGame(const CNetGame&) = delete;
    CNetGame& operator=(const CNetGame&) = delete;

    // Creates the session record the first time; every time, forgets the menus and the battle.
    bool OpenSession();
    bool AttachMenu(CNetMenuLink* menu);
    void Detach();
    // Deletes both peers and creates those of the role. True whatever the creation gave.
    bool SetRole(int32_t role);
    int32_t GetMode() const { return m_role; }
    // Another port than kSearchPort, for hosting and searching alike.
    void SetPort(int32_t port) { m_port = port; }

    // Hosts the session; with menus attached, the host's own player enters the lobby and the
    // menus' session settings are taken from the settings' application data.
    bool HostSession(const HostSettings* settings);
    // Host: ends the hosted session. Client: empties the list of sessions found.
    bool CloseSession();
    bool StartMission();
    // Searches the named host at the search port, or the local network when the name is null.
    bool EnumSessions(const char* hostName);
    const HostList* GetSessionList() const;
    // Joins the found session at index under the player's name; the menus' session settings
    // are taken from its application data. False, without connecting, when that data is not a
    // session of this game.
    bool JoinSession(int32_t index, const char* playerName);

    // Lobby actions, sent through the client peer (to the host peer directly in role 2).
    bool JoinSquad(int32_t squad, int32_t slot);
    bool LeaveSquad(int32_t squad, int32_t slot);
    bool SetReady(uint8_t ready);
    bool SetMemberMode(int32_t status);
    // The squad member's machine and its eleven equipment slots.
    bool SendEquipment(const UnitKey* machine, const WeaponKey* equipment);
    // mode 0 every player, 1 a side or (in the lobby) a squad, 2 one squad.
    bool SendChat(int32_t mode, int32_t group, const char* text);
    // The newest line of the session's chat to the menus, or else to the battle's message log.
    bool DeliverChat();
    bool SetVoiceTarget(int32_t mode, int32_t group);

    bool Update(int32_t frame);
    // The battle scene that starts: its world goes to the peers, which from now on run its
    // frame in Update (see RunsBattle).
    bool AttachBattle(CBattleScene* scene);
    // True while an attached battle's frame is run by this manager's Update.
    bool RunsBattle() const;

    // The application data (mission, game mode) of the session last hosted or joined.
    const SessionAppData& GetSessionData() const { return m_sessionData; }
    CYPlaySession* GetSession() const { return m_session.get(); }
    SessionPlayerList* GetPlayerList() const { return m_players; }
    CNetServer* GetServer() const { return m_server.get(); }
    CNetClient* GetClient() const { return m_client.get(); }
    CNetMenuLink* GetMenuLink() const { return m_menu; }
    CBattleScene* GetBattleLink() const { return m_battle; }

private:
    void CreateServer();
    void CreateClient(bool remote);

    TransportFactory m_transports;
    std::recursive_mutex m_lock;
    std::unique_ptr<CYPlaySession> m_session;
    CNetMenuLink* m_menu = nullptr;
    CBattleScene* m_battle = nullptr;
    int32_t m_role = kNetRoleClient;
    SessionPlayerList* m_players = nullptr;
    std::unique_ptr<CNetServer> m_server;
    std::unique_ptr<CNetClient> m_client;
    int32_t m_port = kSearchPort;
    SessionAppData m_sessionData{};
};

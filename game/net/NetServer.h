#pragma once
// The host peer: owns the session host and is the hub of the game's messages. In the lobby it
// checks each player's action, applies it to its own lobby and passes it on to every player
// with the sender's id written in (each lobby clears a seat's ready flag for a player who joins
// it); it brings a player
// who has just joined up to date with the occupied squad slots, their equipment and ready
// flags; and it routes chat. A lobby action is the sender's own, whatever player id it names.
// Messages that are malformed or that a player may not send (a slot or squad out of range,
// chat without its terminator) change nothing and count against the sender, who is turned out
// of the session once kRefusalBudget of them have come in. A join of a slot already taken, or a
// leave of a slot not the sender's, is what an honest player whose lobby is not yet up to date
// sends: refused, not counted. Chat lines beyond kChatBurst at once and kChatLinesPerSecond
// after that, far above what anyone types or pastes, are refused and counted likewise: a
// flooder is soon turned out.
// Lobby actions (joins and leaves, taken slots among them, squad names, equipment, modes and
// ready flags) are limited the same way by kLobbyBurst and kLobbyActionsPerSecond. Both
// allowances stay with the player's address when it leaves (CPlayerRate): joining again buys
// nothing.
// In battle it feeds each remote player's input into its world and on to the other players,
// applies each player's own machine state and target, sends every remote player the state of
// all other machines and every player each unit's durability every kStateInterval frames, and
// runs the battle frame. A player may speak only for the machine of its own seat: input, state
// or target for any other unit is refused. A player who leaves mid-battle has its machine
// handed to the inert controller at the world's next step.
// Runs on the application thread: Update pumps the session host, so every message changes the
// world between steps.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "game/net/NetPeer.h"
#include "game/net/PlayerRate.h"
#include "game/net/SessionTransport.h"

class CBattleScene;
class CBattleWorld;
class CNetMenuLink;
class CSquadMember;
class CUnit;
class CYPlayServer;
class CYPlaySession;
struct ChatEntry;
struct GameMessage;
struct HostSettings;
struct NetInput;
struct NetUnitState;
struct SessionPlayer;

// The state record of a unit as the host and the clients send it.
NetUnitState UnitStateOf(const CBattleWorld& world, const CUnit& unit, int32_t frame);

class CNetServer : public CNetPeer {
public:
    static constexpr int32_t kRefusalBudget = 16;
    static constexpr int32_t kChatBurst = 30;
    static constexpr int32_t kChatLinesPerSecond = 5;
    // Lobby actions (1001 to 1006, 1008) beyond these are refused like chat beyond its rate;
    // a player clicking as fast as a person can stays well within them.
    static constexpr int32_t kLobbyBurst = 30;
    static constexpr int32_t kLobbyActionsPerSecond = 10;
    // Frames between two rounds of unit states and durabilities.
    static constexpr uint32_t kStateInterval = 30;
    // Frames of a machine's fastest going that its player's states may bank (see MovesAsItCan).
    static constexpr int32_t kMoveBankFrames = 600;

    // menu and battle: the manager's links, read each time they are needed.
    CNetServer(CYPlaySession* session, CNetMenuLink* const* menu, CBattleScene* const* battle,
               TransportFactory transports = NetworkTransports());
    ~CNetServer() override;
    CNetServer(const CNetServer&) = delete;
    CNetServer& operator=(const CNetServer&) = delete;

    // Binds the session host to the session; false when it cannot start.
    bool Init();
    // The world of the battle that starts; its player's squad and slot are the host's own seat.
    void AttachBattle(CBattleWorld* world);
    // Pumps the session host; in battle then runs the battle frame and, every kStateInterval
    // frames, sends the unit states and durabilities.
    bool Update(int32_t frame);
    bool HostSession(const HostSettings* settings);
    bool CloseSession();
    uint32_t GetHostPlayerId() const;
    CYPlayServer* GetEngineServer() const { return m_engine.get(); }

    bool OnMessage(uint32_t type, const void* message) override;

    // Lobby handlers of 1001 to 1006 and 1008: from the network, or straight from the host's
    // own client peer. False, with nothing applied or passed on, when the action is refused or
    // no menus are attached.
    bool OnJoinSquad(SessionPlayer* sender, const GameMessage& message);
    bool OnLeaveSquad(SessionPlayer* sender, const GameMessage& message);
    bool OnSquadName(SessionPlayer* sender, const GameMessage& message);
    bool OnEquipment(SessionPlayer* sender, const GameMessage& message);
    bool OnMemberMode(SessionPlayer* sender, const GameMessage& message);
    bool OnReady(SessionPlayer* sender, const GameMessage& message);
    bool OnReserved(SessionPlayer* sender);

    // A chat line from sender: mode 0 every player. In the lobby mode 1 is squad 0 in
    // co-operative play and squad `group` in versus play, mode 2 squad `group`; in battle mode 1
    // every squad of side `group`, mode 2 the squad at list index `group` (a group naming no
    // squad, or another mode, reaches nobody). False in the lobby for a group out of range.
    bool RouteChat(uint32_t sender, int32_t mode, int32_t group, const char* text);
    // The occupied squad slots (1001 each), then per slot its equipment and ready flag (1004,
    // 1006), to the newcomer only.
    bool SyncNewcomer(SessionPlayer* player);
    // The players this machine's voice goes to, by the modes and groups of RouteChat (the
    // lobby's modes 1 and 2 both: the other players of squad `group`).
    bool SetVoiceTarget(int32_t mode, int32_t group);

    // Battle handlers, from a seated player's message (checked first) or straight from the
    // host's own client peer. False, with nothing applied or passed on, without a battle or
    // when the world does not take it.
    bool OnInput(const NetInput& input);
    bool OnUnitState(const NetUnitState& state);
    bool OnOrder(const GameMessage& message);
    bool OnTarget(const GameMessage& message);

    bool SendUnitStates(int32_t frame);
    bool SendDurabilities();
    bool SendDurability(uint8_t unit, uint16_t durability, uint8_t flag);
    bool SendWaypointReached(int32_t squad, int32_t slot);
    bool SendAiInputs(int32_t frame);
    // The targets of the computer-driven machines whose target is not the one last reported
    // for them, to all (none: nothing sent); sending them does not change what was last
    // reported, and as nothing else reports a target, that stays none: every machine with a
    // target is named. What does not fit is left out.
    bool SendAiTargets(int32_t frame);
    bool SendText(uint32_t player, const char* text);
    bool EchoPing(uint32_t player, int32_t time);

    bool SendMissionStart();
    bool SendResume();
    bool SendWithdraw();

    // Refused messages counted against a player so far.
    int32_t GetRefusedCount(uint32_t player) const;

private:
    CNetMenuLink* Menu() const { return *m_menu; }
    bool LobbyAction(SessionPlayer* sender, const GameMessage& message);
    bool SeatAction(SessionPlayer* sender, const GameMessage& message);
    bool SeatIsFree(SessionPlayer* sender, const GameMessage& message) const;
    void Relay(SessionPlayer* sender, const GameMessage& message);
    void SendTo(uint32_t player, const GameMessage& message);
    void SendToAll(uint16_t id);
    void OnReceive(SessionPlayer* sender, const uint8_t* data, size_t size);
    void OnBattleMessage(SessionPlayer* sender, const GameMessage& message);
    // The world while a battle scene is attached, else null.
    CBattleWorld* World() const;
    // The member a remote player's controller drives, or null.
    CSquadMember* SeatOf(uint32_t player) const;
    // The session's id of the player a member's remote controller drives for; 0 for another
    // controller or a player no longer in the session.
    uint32_t RemotePlayerOf(const CSquadMember* member) const;
    NetUnitState StateOf(const CSquadMember* member, int32_t frame) const;
    // Whether a player's own machine can have got from its last state to this one by now; the
    // state is then the last one taken.
    bool MovesAsItCan(const CUnit& unit, const NetUnitState& state);
    void OnChatRequest(SessionPlayer* sender, const uint8_t* data, size_t size);
    bool RouteBattleChat(const CBattleWorld& world, uint32_t sender, int32_t mode, int32_t group, const char* text);
    void Refuse(SessionPlayer* sender, const char* what);
    void DeliverOwnChat(const ChatEntry* before);
    const ChatEntry* NewestChat() const;

    CYPlaySession* m_session;
    std::unique_ptr<CYPlayServer> m_engine;
    CNetMenuLink* const* m_menu;
    CBattleScene* const* m_battle;
    int32_t m_voiceMode = 0;
    int32_t m_voiceGroup = 0;
    int32_t m_lastStateFrame = 0;
    CBattleWorld* m_world = nullptr;
    int32_t m_ownSquad = -1;
    int32_t m_ownSlot = -1;
    // By unit index: where the last state a player sent of its machine put it, when, and the
    // frames of going it has left.
    struct TakenState {
        float x, z;
        int32_t frame;
        float allowance;
    };
    std::map<int32_t, TakenState> m_takenStates;
    std::map<uint32_t, int32_t> m_refused;
    CPlayerRate m_chatRate{kChatBurst, kChatLinesPerSecond};
    CPlayerRate m_lobbyRate{kLobbyBurst, kLobbyActionsPerSecond};
};

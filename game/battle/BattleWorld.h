#pragma once
// The central object of one battle: owns the squads, the units and the AI manager, holds the
// links to the mission data, map, console and map mode, knows the player, routes in-game
// messages and steps the battle.
//
// Threads: everything runs on the application thread (the one that created the world).
// The network entry points may also be called on network threads: those calls are queued
// and applied at the start of the next Update, except PushRemoteInput, which hands the
// input to the remote controller's ring directly.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "game/battle/Message.h"
#include "game/battle/NetworkCallQueue.h"

class CAiMgr;
class CBattleMap;
class CMissionData;
class CNetGame;
class CSquad;
class CSquadMember;
class CUnit;
class CUnitController;
class CY3DSoundContext;
class CY3DVisualContext;
class ConsoleSystem;
class MapMode;
class SquadMgr;
class UnitMgr;
struct ActionState;

enum EndState : int32_t { kEndRunning = 0, kEndSuccess = 1, kEndFailure = 2 };

class CBattleWorld {
public:
    CBattleWorld(CY3DVisualContext* visual, CY3DSoundContext* sound, CNetGame* netGame, const char* baseDirectory);
    CBattleWorld(const CBattleWorld&) = delete;
    CBattleWorld& operator=(const CBattleWorld&) = delete;
    virtual ~CBattleWorld();

    // Keeps the mission data and its type, then finds the player among the squads: the
    // first member with a player controller in a squad of a player type.
    bool SetupMission(CMissionData* data);
    // Also hands the map to the units.
    void AttachMap(CBattleMap* map);
    // Also handed to the player's controller.
    void SetConsole(ConsoleSystem* console);
    void SetMapMode(MapMode* mapMode);

    // One battle step: queued network calls first, the contact tables, then every squad in
    // list order.
    bool Update();

    // Routes a message by its destination, synchronously. Code 0 reaches nobody.
    bool DeliverMessage(int32_t senderSquad, int32_t senderSlot, const CMessage& message);
    // DeliverMessage in single play; nothing in network battles.
    bool SendMessage(int32_t senderSquad, int32_t senderSlot, const CMessage& message);
    // A line in the console's message log.
    bool ShowMessage(const char* text);
    // A member of the player's squad reached its next route point: the map drops it.
    bool OnWaypointReached(CSquadMember* member);
    bool OnWaypointReachedAt(int32_t squadIndex, int32_t slot);
    bool IgnoreMessage(int32_t squadIndex, int32_t slot, const void* record) { return true; }
    // Queues a remote player's input on that member's remote controller; false when the
    // member has no controller.
    bool PushRemoteInput(int32_t squadIndex, int32_t slot, const ActionState& state);

    const char* GetBaseDirectory() const { return m_baseDirectory.c_str(); }
    CMissionData* GetMissionData() const { return m_missionData; }
    CBattleMap* GetMap() const { return m_map; }
    ConsoleSystem* GetConsole() const { return m_console; }
    MapMode* GetMapMode() const { return m_mapMode; }
    UnitMgr* GetUnitMgr() const { return m_unitMgr.get(); }
    SquadMgr* GetSquadMgr() const { return m_squadMgr.get(); }
    CAiMgr* GetAiMgr() const { return m_aiMgr.get(); }

    CUnit* GetFirstUnit() const;
    int32_t GetUnitCount() const;
    // -1 when absent.
    int32_t GetUnitIndex(const CUnit* unit) const;
    // Null for an index that names no unit.
    CUnit* GetUnitAt(int32_t index) const;
    CSquad* GetFirstSquad() const;
    int32_t GetSquadCount() const;
    // Null for an index that names no squad.
    CSquad* GetSquadAt(int32_t index) const;
    // Null when the squad or the slot names no member.
    CSquadMember* GetMember(int32_t squadIndex, int32_t slot) const;

    CUnit* GetPlayerUnit() const { return m_playerUnit; }
    CUnitController* GetPlayerController() const { return m_playerController; }
    CSquad* GetPlayerSquad() const { return m_playerSquad; }
    CSquadMember* GetPlayerMember() const { return m_playerMember; }
    int32_t GetPlayerCountry() const { return m_playerCountry; }
    int32_t GetPlayerSquadIndex() const;
    int32_t GetPlayerSlot() const;

    int32_t GetMissionType() const { return m_missionType; }
    int32_t GetEndState() const { return m_endState; }
    uint32_t GetFrame() const { return m_frame; }

private:
    void FindPlayer();
    void DeliverToMembers(const CMessage& message);
    void DeliverToChannel(int32_t senderSquad, const CMessage& message);
    void DeliverToCountries(int32_t senderSquad, bool sameCountry, const CMessage& message);
    void EndMission(int32_t endState);
    // True (and the call queued) when the caller is not the application thread.
    bool QueueFromNetwork(std::function<void()> call);

    std::string m_baseDirectory;
    int32_t m_missionType = 0;
    uint32_t m_frame = 0;
    ConsoleSystem* m_console = nullptr;
    MapMode* m_mapMode = nullptr;
    CMissionData* m_missionData = nullptr;
    CBattleMap* m_map = nullptr;
    std::unique_ptr<SquadMgr> m_squadMgr;
    std::unique_ptr<CAiMgr> m_aiMgr;
    std::unique_ptr<UnitMgr> m_unitMgr;
    int32_t m_playerCountry = 0;
    CSquad* m_playerSquad = nullptr;
    CSquadMember* m_playerMember = nullptr;
    CUnit* m_playerUnit = nullptr;
    CUnitController* m_playerController = nullptr;
    int32_t m_endState = kEndRunning;

    std::thread::id m_applicationThread;
    NetworkCallQueue m_networkCalls;
};

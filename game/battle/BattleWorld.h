#pragma once
// The central object of one battle: owns every battle manager (music, sound effects, squads,
// AI, effects, units, projectiles, cartridges, weapons) and the battle's random generator,
// holds the links to the mission data, map, console and map mode, knows the player, routes
// in-game messages, steps the battle in a fixed order and decides a single-player battle's
// end state. Nothing in a step reads the clock or any random source but GetRandom().
//
// Threads: everything runs on the application thread (the one that created the world).
// The network entry points may also be called on network threads: those calls are queued
// and applied at the start of the next Update, except PushRemoteInput, which hands the
// input to the remote controller's ring directly.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/battle/Message.h"
#include "game/battle/MissionScriptEngine.h"
#include "game/battle/NetworkCallQueue.h"

class BgmMgr;
class BulletMgr;
class CAiMgr;
class CBattleMap;
class CBgm;
class CMissionData;
class CModel;
class CModelMgr;
class CNetGame;
class CRandom;
class CSquad;
class CSquadMember;
class CUnit;
class CUnitController;
class CUnitData;
class CY3DSoundContext;
class CY3DVisualContext;
class CartridgeMgr;
class ConsoleSystem;
class EffectMgr;
class MapMode;
struct ModelPreload;
class SoundEffectMgr;
class SquadMgr;
class UnitMgr;
class WeaponMgr;
struct ActionState;
struct MissionMember;
struct NetUnitState;
struct UnitRecord;
struct UnitSetup;

enum EndState : int32_t { kEndRunning = 0, kEndSuccess = 1, kEndFailure = 2 };

class CBattleWorld {
public:
    // A world step with the frame counter above this (one hour) ends a single-player battle.
    static constexpr uint32_t kTimeLimitFrames = 216000;
    static constexpr uint32_t kRandomSeed = 1000;

    // Makes the generator, the music and sound managers (switched by Config.dat) and every
    // battle manager.
    CBattleWorld(CY3DVisualContext* visual, CY3DSoundContext* sound, CNetGame* netGame, const char* baseDirectory);
    CBattleWorld(const CBattleWorld&) = delete;
    CBattleWorld& operator=(const CBattleWorld&) = delete;
    virtual ~CBattleWorld();

    // Builds the battle from the mission data: squads, members, units, weapons, controllers,
    // initial scans, the player, the script states and the music. False, with the building
    // stopped, when a unit would be made at a position that is not a number.
    bool SetupMission(CMissionData* data);
    // A unit through the unit manager, counted in the preload tables when they exist.
    CUnit* CreateUnit(const UnitSetup& setup);
    // Deletes the unit at once; every other unit forgets it as a target and loses its whole
    // contact table (the indexes after it shift).
    void RemoveUnit(CUnit* unit);
    // Loads every model of the unit list, hidden, so that units made later share them.
    bool PreloadUnitModels(const char* baseDirectory);
    void ReleaseUnitModels();
    // Null outside the unit list or the preload tables.
    const UnitRecord* GetUnitRecord(int32_t country, int32_t type, int32_t reg) const;
    CModel* GetPreloadedModel(int32_t country, int32_t type, int32_t reg) const;
    // -1 outside the preload tables.
    int32_t GetModelUseCount(int32_t country, int32_t type, int32_t reg) const;

    // Also hands the map to the units.
    void AttachMap(CBattleMap* map);
    // Also handed to the player's controller; the objective panel gets the script's objectives.
    void SetConsole(ConsoleSystem* console);
    void SetMapMode(MapMode* mapMode);

    // One battle step: queued network calls first, then the step of the mission type
    // (single, host or client). Always true.
    bool Update();
    // The map, every unit in list order, then the effects. Always true.
    bool Render();
    // Also shows the console clock's pause sign when a console is attached.
    void SetPause(bool paused);
    bool IsPaused() const { return m_paused != 0; }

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
    // Position, headings and the selected weapon's ammunition of the unit the record names.
    bool ApplyUnitState(const NetUnitState& state);
    // The third value is not used.
    bool SetUnitDurability(int32_t unitIndex, int32_t durability, int32_t unused = 0);
    // A negative target index clears the target.
    bool SetUnitTarget(int32_t unitIndex, int32_t targetIndex);
    // -1 without a player unit or a target.
    int32_t GetPlayerTargetIndex() const;
    // A remote player has left: at the start of the next step, every member that player's
    // remote controller drives is handed to an inert controller (the remote one is released
    // then, never during a step); the machine keeps its durability and its crew's factors.
    void ReleaseRemotePlayer(int32_t player);

    const char* GetBaseDirectory() const { return m_baseDirectory.c_str(); }
    CY3DVisualContext* GetVisualContext() const { return m_visual; }
    CY3DSoundContext* GetSoundContext() const { return m_sound; }
    CNetGame* GetNetGame() const { return m_netGame; }
    CRandom* GetRandom() const { return m_random.get(); }
    CMissionData* GetMissionData() const { return m_missionData; }
    CBattleMap* GetMap() const { return m_map; }
    ConsoleSystem* GetConsole() const { return m_console; }
    MapMode* GetMapMode() const { return m_mapMode; }
    UnitMgr* GetUnitMgr() const { return m_unitMgr.get(); }
    SquadMgr* GetSquadMgr() const { return m_squadMgr.get(); }
    CAiMgr* GetAiMgr() const { return m_aiMgr.get(); }
    WeaponMgr* GetWeaponMgr() const { return m_weaponMgr.get(); }
    BulletMgr* GetBulletMgr() const { return m_bulletMgr.get(); }
    CartridgeMgr* GetCartridgeMgr() const { return m_cartridgeMgr.get(); }
    EffectMgr* GetEffectMgr() const { return m_effectMgr.get(); }
    SoundEffectMgr* GetSoundEffectMgr() const { return m_soundEffectMgr.get(); }
    BgmMgr* GetBgmMgr() const { return m_bgmMgr.get(); }
    CBgm* GetMissionMusic() const { return m_missionMusic; }
    // Null without a unit manager.
    const CUnitData* GetUnitData() const;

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
    // -1 without a player unit.
    int32_t GetPlayerUnitIndex() const;

    int32_t GetMissionType() const { return m_missionType; }
    int32_t GetEndState() const { return m_endState; }
    uint32_t GetFrame() const { return m_frame; }
    // Frame counter / 60.
    uint32_t GetElapsedSeconds() const { return m_frame / 60; }
    // The objective states of the mission script (3: achieved); null before the script has
    // made them.
    int32_t* GetPrimaryStates();
    int32_t* GetSecondaryStates();
    // The mission script's states.
    const CMissionScriptEngine& GetScript() const { return m_script; }
    // Unit event `event` of set `set` of the mission script happened. Always true.
    bool ReportUnitEvent(int32_t set, int32_t event) { return m_script.ReportUnitEvent(set, event); }

    // Strictly inside rect {MinX, MaxX, MaxZ, MinZ} on x and z; y is not used.
    static bool IsInRect(float x, float y, float z, const float* rect);
    // Strictly nearer than circle[2] to (circle[0], circle[1]) on x and z; y is not used.
    static bool IsInCircle(float x, float y, float z, const float* circle);

private:
    void CreateManagers();
    // The visual context's model manager, or without one the world's own (models, frames
    // and bounds work the same without a device).
    CModelMgr* ModelMgr();
    void FindPlayer();
    void DeliverToMembers(const CMessage& message);
    void DeliverToChannel(int32_t senderSquad, const CMessage& message);
    void DeliverToCountries(int32_t senderSquad, bool sameCountry, const CMessage& message);
    void EndMission(int32_t endState);
    // True (and the call queued) when the caller is not the application thread.
    bool QueueFromNetwork(std::function<void()> call);

    // The steps of Update.
    void UpdateSingle();
    void UpdateHost();
    void UpdateClient();
    // The steps every kind of world runs; clientDamageOff turns projectile damage off first.
    void StepBattle(bool clientDamageOff);
    void ShareScansInPlayerSquad();
    void CheckEndState();

    // The set-up passes.
    void CreateDefaultSquads();
    bool CreateSquadsAndUnits();
    void CreateWeaponsAndControllers();
    void ArmUnit(CUnit* unit, const MissionMember& record);
    CUnitController* CreateController(CSquad* squad, CSquadMember* member, const MissionMember& record);
    void SetInitialScans();
    void StartMissionMusic();

    // The mission script (its own source file).
    void InitScriptStates();
    void ReleaseScriptStates();
    void RunMissionScript();
    void ShowObjectives();

    CY3DVisualContext* m_visual = nullptr;
    CY3DSoundContext* m_sound = nullptr;
    CNetGame* m_netGame = nullptr;
    std::unique_ptr<CRandom> m_random;
    std::string m_baseDirectory;
    int32_t m_missionType = 0;
    uint8_t m_paused = 0;
    uint32_t m_frame = 0;
    ConsoleSystem* m_console = nullptr;
    MapMode* m_mapMode = nullptr;
    CMissionData* m_missionData = nullptr;
    CBattleMap* m_map = nullptr;
    std::unique_ptr<CModelMgr> m_ownModels;
    std::unique_ptr<ModelPreload> m_preload;
    std::unique_ptr<BgmMgr> m_bgmMgr;
    CBgm* m_missionMusic = nullptr;
    std::unique_ptr<SoundEffectMgr> m_soundEffectMgr;
    std::unique_ptr<SquadMgr> m_squadMgr;
    std::unique_ptr<CAiMgr> m_aiMgr;
    std::unique_ptr<EffectMgr> m_effectMgr;
    std::unique_ptr<UnitMgr> m_unitMgr;
    std::unique_ptr<BulletMgr> m_bulletMgr;
    std::unique_ptr<CartridgeMgr> m_cartridgeMgr;
    std::unique_ptr<WeaponMgr> m_weaponMgr;
    int32_t m_playerCountry = 0;
    CSquad* m_playerSquad = nullptr;
    CSquadMember* m_playerMember = nullptr;
    CUnit* m_playerUnit = nullptr;
    CUnitController* m_playerController = nullptr;
    int32_t m_endState = kEndRunning;
    CMissionScriptEngine m_script;

    void HandOverDepartedPlayers();

    std::vector<int32_t> m_departedPlayers;
    std::thread::id m_applicationThread;
    NetworkCallQueue m_networkCalls;
};

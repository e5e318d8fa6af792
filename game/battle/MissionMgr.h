#pragma once
// Turns one entry of the mission list and the players' squad set-up into a running battle:
// reads the mission and map data files the entry names, builds the battle map, copies the
// players' squads into the mission data, fills the mission script and creates the battle
// world. Owns the mission list, the mission data, the map and the world.
#include <cstdint>
#include <memory>
#include <string>

class CBattleMap;
class CBattleWorld;
class CMapData;
class CMissionData;
class CMissionList;
class CNetGame;
class CY3DSoundContext;
class CY3DVisualContext;
struct SquadSetup;

class CMissionMgr {
public:
    // Loads the mission list from the program folder's Data\Mission.
    CMissionMgr(CY3DVisualContext* visual, CY3DSoundContext* sound, CNetGame* netGame, const char* programFolder);
    CMissionMgr(const CMissionMgr&) = delete;
    CMissionMgr& operator=(const CMissionMgr&) = delete;
    ~CMissionMgr();

    // The battle of mission-list record {section, index} with the players' squads (setups[0]
    // Fox, setups[1] Hound). Null, and no world, when the list has no such record, the mission
    // file is damaged or the map cannot be loaded. A mission file that is missing gives the
    // default battle.
    CBattleWorld* BuildMission(int32_t section, int32_t index, const SquadSetup* setups);
    // A new world from the given mission data (which stays the caller's) on the present map,
    // with every unit model preloaded.
    CBattleWorld* StartWithMissionData(CMissionData* data);
    void ReleaseWorld();
    // A new map from the map data, attached to the world when there is one; null when it does
    // not load.
    CBattleMap* ReplaceMap(CMapData* data);
    void ReleaseMap();
    // Copies the 1282-byte record into buffer; false for a null buffer or a missing record.
    bool GetMissionListEntry(int32_t section, int32_t index, void* buffer) const;

    CBattleWorld* GetWorld() const { return m_world; }
    CBattleMap* GetMap() const { return m_map; }
    CMissionData* GetMissionData() const { return m_missionData; }
    const CMissionList* GetMissionList() const { return m_missionList.get(); }

private:
    bool LoadMap(const char* mapFile, bool fixedPalette);
    // Tells that the map file at path (a game path) gives no battle, and why.
    void RefuseMapFile(const std::string& path, const char* whyCp932) const;
    void CopyPlayerSquads(const SquadSetup* setups);
    // The built-in mission script of the index (network missions: the generic one).
    void FillScript(int32_t index, const SquadSetup* setups);
    std::string MissionPath(const char* file) const;

    CY3DVisualContext* m_visual;
    CY3DSoundContext* m_sound;
    CNetGame* m_netGame;
    std::string m_programFolder;
    std::unique_ptr<CMissionList> m_missionList;
    CBattleWorld* m_world = nullptr;
    CBattleMap* m_map = nullptr;
    CMissionData* m_missionData = nullptr;
};

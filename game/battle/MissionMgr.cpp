/*
 * Builds a battle from a mission-list record: it reads the mission file, loads the map, overlays
 * the players' squads, fills the script and then sets up a world from the result. The manager owns
 * the mission data, the map and the world, and the world works on the map attached to it.
 * Releasing the world also drops the mission data but keeps the map, which StartWithMissionData
 * relies on and ReplaceMap can exchange under a standing world.
 */
#include "game/battle/MissionMgr.h"

#include <cstring>

#include "engine/core/AppManager.h"
#include "engine/core/DebugLog.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MapData.h"
#include "game/battle/MissionData.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadSetup.h"
#include "game/data/MissionList.h"
#include "platform/dialog/MessageBox.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"

namespace {

// Counts the terminating zero, so the paths cut with it keep at most 259 bytes.
constexpr size_t kPathLimit = 260;

// The first squad of the type, or null.
MissionSquad* FindSquad(CMissionData& data, int32_t type) {
    for (MissionSquad& squad : data.Squads()) {
        if (squad.Type == type) {
            return &squad;
        }
    }
    return nullptr;
}

// Clears the whole array first, so no bytes of a longer earlier text remain, and copies at most N
// - 1 bytes, so a zero always ends it: a 64-byte name takes 63.
template <size_t N>
void CopyText(char (&to)[N], const char* from) {
    std::memset(to, 0, N);
    std::memcpy(to, from, strnlen(from, N - 1));
}

// What each mission type takes of a member's set-up beyond its name and unit.
struct CopyRule {
    bool country;
    bool controllerKind;
    bool netSlot;
};

// Overwrites only what the players choose. Position, yaw, damage, scan and orders, and the squad's
// own country and type, stay as the mission data has them; so do the fields whose rule is false.
void CopySquad(MissionSquad& squad, const SquadSetup& setup, const CopyRule& rule) {
    CopyText(squad.Name, setup.Name);
    for (int m = 0; m < kMissionSquadMembers; ++m) {
        const MemberSetup& from = setup.Members[m];
        MissionMember& to = squad.Members[m];
        CopyText(to.Name, from.Name);
        CopyText(to.ControllerName, from.Name);
        if (rule.controllerKind) {
            to.ControllerKind = from.ControllerKind;
        }
        to.AiParam = from.AiParam;
        to.AiNumber = from.AiNumber;
        if (rule.country) {
            to.Unit.Country = from.Country;
        }
        to.Unit.Type = from.Type;
        to.Unit.Reg = from.Reg;
        if (rule.netSlot) {
            to.NetSlot = from.NetSlot;
        }
        // A raw copy sized by the destination: the set-up's weapon array must have the same layout
        // and be at least as large.
        std::memcpy(to.Unit.Weapons, from.Weapons, sizeof to.Unit.Weapons);
    }
}

// A readable file that does not decode is damaged; a missing one is not.
bool FileExists(const std::string& path) { return platform::ResolveGamePath(path, platform::PathUse::Read).has_value(); }

}  // namespace

CMissionMgr::CMissionMgr(CY3DVisualContext* visual, CY3DSoundContext* sound, CNetGame* netGame,
                         const char* programFolder)
    : m_visual(visual),
      m_sound(sound),
      m_netGame(netGame),
      m_programFolder(programFolder ? std::string(programFolder).substr(0, kPathLimit - 1) : ""),
      m_missionList(std::make_unique<CMissionList>()) {
    m_missionList->Load(MissionPath(SJIS("ミッションリスト.dat")).c_str());
}

CMissionMgr::~CMissionMgr() {
    delete m_missionData;
    m_missionList.reset();
    delete m_world;
    // Deleted after the world, which may still be attached to it.
    delete m_map;
}

std::string CMissionMgr::MissionPath(const char* file) const {
    return m_programFolder + "\\Data\\Mission\\" + std::string(file);
}

// The previous battle is released before anything is checked, so even an unknown key ends it.
// Every failure returns null with neither world nor mission data left.
CBattleWorld* CMissionMgr::BuildMission(int32_t section, int32_t index, const SquadSetup* setups) {
    ReleaseWorld();
    const MissionListRecord* record = m_missionList->GetData(ListKey{section, index});
    if (!record) {
        DebugPrint("\nBuildMission: no mission-list record {%d, %d}", section, index);
        return nullptr;
    }
    const std::string missionPath = MissionPath(record->MissionFile);
    m_missionData = new CMissionData;
    // A missing file does not stop the build: it goes on with the constructed header and no
    // squads.
    if (!m_missionData->Read(missionPath.c_str()) && FileExists(missionPath)) {
        DebugPrint("\nBuildMission: damaged mission file %s", missionPath.c_str());
        ReleaseWorld();
        return nullptr;
    }
    if (!LoadMap(record->MapFile, m_missionData->GetEnvironment() == 3)) {
        DebugPrint("\nBuildMission: the map of %s does not load", record->MapFile);
        ReleaseWorld();
        return nullptr;
    }
    // Squads and script have to be in place before SetupMission takes the data. Without set-ups
    // the squads stay as the file gives them.
    if (setups) {
        CopyPlayerSquads(setups);
    }
    FillScript(index, setups);
    m_world = new CBattleWorld(m_visual, m_sound, m_netGame, m_programFolder.c_str());
    m_world->AttachMap(m_map);
    if (!m_world->SetupMission(m_missionData)) {
        DebugPrint("\nBuildMission: a unit of %s starts at a position that is not a number", missionPath.c_str());
        ReleaseWorld();
        return nullptr;
    }
    return m_world;
}

// A map file's blocks must be whole, the fog and sky values the battle draws must be numbers,
// and a cell grid it holds must fit its terrain (a file without one takes the cells from the
// terrain); otherwise the battle is refused, with a message naming the file. A file that
// cannot be opened leaves the default map data, whose folder holds no terrain: the map says so.
bool CMissionMgr::LoadMap(const char* mapFile, bool fixedPalette) {
    const std::string path = MissionPath(mapFile);
    CMapData mapData;
    const bool damaged = !mapData.Read(path.c_str()) && FileExists(path);
    // Checked before m_map is touched, so a file refused here leaves the earlier map in place.
    if (damaged || !mapData.DrawnSettingsAreFinite(fixedPalette)) {
        RefuseMapFile(path, SJIS("が読み込めません"));
        return false;
    }
    // Map folders are relative to the program folder.
    const std::string full = m_programFolder + "\\" + mapData.GetMapFolder();
    mapData.SetFullMapFolder(full.substr(0, kPathLimit - 1));
    // BuildMission has already released the world, so none is still attached to the map deleted
    // here.
    delete m_map;
    m_map = new CBattleMap(m_visual, m_sound, m_programFolder.c_str());
    if (!m_map->Load(mapData, fixedPalette)) {
        return false;
    }
    if (!m_map->FitsGrid(mapData)) {
        RefuseMapFile(path, SJIS("のセルがランドスケープと合いません"));
        return false;
    }
    return true;
}

// The reason follows the path directly and completes the sentence. The message box gets the CP932
// text as it is, while the log gets it as UTF-8.
void CMissionMgr::RefuseMapFile(const std::string& path, const char* whyCp932) const {
    const std::string text = SJIS("マップデータ ") + path + whyCp932;
    DebugPrint("\nBuildMission: %s", platform::Cp932ToUtf8(text).c_str());
    platform::MessageBox(GetMainWindow(), text.c_str(), SJIS("エラー"), platform::MB_TOPMOST | platform::MB_ICONERROR);
}

// The mission type decides how many set-ups are read: a versus mission reads setups[1] for the
// Hound squad, so its caller must pass two. A squad type absent from the data is skipped, and an
// unlisted mission type changes nothing.
void CMissionMgr::CopyPlayerSquads(const SquadSetup* setups) {
    switch (m_missionData->GetMissionType()) {
    case kMissionSingle:
        if (MissionSquad* squad = FindSquad(*m_missionData, kSquadSingle)) {
            // Single play takes the country from the set-up and keeps the file's controller kind
            // and net slot; the network types do the opposite.
            CopySquad(*squad, setups[0], CopyRule{true, false, false});
        }
        break;
    case kMissionCooperative:
        if (MissionSquad* squad = FindSquad(*m_missionData, kSquadNetFox)) {
            // The lobby's player ids too: without them no remote member would know its player.
            CopySquad(*squad, setups[0], CopyRule{false, true, true});
        }
        break;
    case kMissionVersus:
        if (MissionSquad* squad = FindSquad(*m_missionData, kSquadNetFox)) {
            CopySquad(*squad, setups[0], CopyRule{false, true, true});
        }
        if (MissionSquad* squad = FindSquad(*m_missionData, kSquadNetHound)) {
            CopySquad(*squad, setups[1], CopyRule{false, true, true});
        }
        break;
    default:
        break;
    }
}

// Uses the map already held instead of loading one. The data remains the caller's and is not
// deleted on failure; it must not be the manager's own mission data, which ReleaseWorld frees
// before SetupMission would read it.
CBattleWorld* CMissionMgr::StartWithMissionData(CMissionData* data) {
    ReleaseWorld();
    m_world = new CBattleWorld(m_visual, m_sound, m_netGame, m_programFolder.c_str());
    m_world->AttachMap(m_map);
    m_world->PreloadUnitModels(m_programFolder.c_str());
    if (!m_world->SetupMission(data)) {
        delete m_world;
        m_world = nullptr;
    }
    return m_world;
}

// The world goes before the data it was set up from. Nulling both pointers makes a repeated call
// harmless.
void CMissionMgr::ReleaseWorld() {
    delete m_world;
    m_world = nullptr;
    delete m_missionData;
    m_missionData = nullptr;
}

// The old map goes first, so null data or a failed load leaves the manager without a map and a
// standing world detached. The new map is stored and attached only once it has loaded.
CBattleMap* CMissionMgr::ReplaceMap(CMapData* data) {
    ReleaseMap();
    if (!data) {
        return nullptr;
    }
    auto* map = new CBattleMap(m_visual, m_sound, m_programFolder.c_str());
    if (!map->Load(*data, false)) {
        delete map;
        return nullptr;
    }
    m_map = map;
    if (m_world) {
        m_world->AttachMap(m_map);
    }
    return m_map;
}

void CMissionMgr::ReleaseMap() {
    if (!m_map) {
        return;
    }
    // Detached before the delete, or the world would keep a pointer to a freed map.
    if (m_world) {
        m_world->AttachMap(nullptr);
    }
    delete m_map;
    m_map = nullptr;
}

bool CMissionMgr::GetMissionListEntry(int32_t section, int32_t index, void* buffer) const {
    const MissionListRecord* record = buffer && m_missionList ? m_missionList->GetData(ListKey{section, index}) : nullptr;
    if (!record) {
        return false;
    }
    // The buffer must hold a whole MissionListRecord, as its size is not passed in; when the
    // answer is false it is left untouched.
    std::memcpy(buffer, record, sizeof *record);
    return true;
}

#pragma once
// The mission data of a battle: the squads of one mission with their members' units, weapons
// and controllers, read from and written to a mission data file, plus the mission-script
// tables the mission manager fills in memory.
#include "game/battle/Message.h"
#include "game/battle/MissionScript.h"
#include "game/battle/UnitController.h"
#include "game/data/UnitData.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum MissionType : int32_t {
    kMissionSingle = 0,
    kMissionCooperative = 1,
    kMissionVersus = 2,
};

// One radio line of the mission script; chains follow Next (-1 ends).
struct RadioMessage {
    char Text[88]{};
    int32_t Next = -1;
};

struct MissionWeaponSlot {
    int32_t Kind = 0;  // the player data's item kind
    int32_t Type = 0;  // weapon type, -1 for an empty slot
    int32_t Reg = 0;
};

// The set-up of one unit; a negative Reg stands for an empty member slot.
struct UnitSetup {
    char Name[64]{};
    int32_t Country = 0;
    int32_t Type = 0;
    int32_t Reg = 0;
    MissionWeaponSlot Weapons[kUnitWeaponSlots]{};
    float Damage = 0.0f;
    CVector3 Position;
    int32_t Yaw = 0;
    int32_t Yaw2 = 0;
    int32_t Spare = 0;
};

struct MissionMember {
    char Name[64]{};
    char ControllerName[64]{};
    int32_t ControllerKind = kControllerInert;  // a ControllerKind
    int32_t AiParam = 0;
    int32_t AiNumber = 0;
    int32_t AiSetting = 0;
    UnitSetup Unit;
    float InitialScan = 0.0f;
    CMessage Order;
    int32_t NetSlot = 0;
};

constexpr int kMissionSquadMembers = 4;

// The scan progress that a member's InitialScan gives every unit about it: the float times
// 1000.0, truncated toward zero (0.7, held as 0.69999999, gives 699; -0.5 gives -500, 1.5 gives
// 1500). NaN gives 0; a product beyond the i32 range gives its nearest end.
int32_t InitialScanProgress(float initialScan);

struct MissionSquad {
    char Name[64]{};
    int32_t Country = 0;
    int32_t Type = 0;  // 0 single-play player, 2 Fox, 3 Hound, other values computer
    MissionMember Members[kMissionSquadMembers];
    CMessage Order;
};

// The values before the squads, in file order.
struct MissionHeader {
    char Title[129]{};
    int32_t MissionType = kMissionSingle;
    int32_t Reserved1 = 0;
    int32_t Environment = 0;
    int32_t Reserved2 = 0;
    int32_t BgmNumber = 0;
    int32_t Reserved3 = -1;
};

// An entry of the two carried lists; the game does not look inside.
struct MissionListEntry {
    unsigned char Bytes[16]{};
};

class CMissionData {
public:
    // File sizes of the records.
    static constexpr size_t kHeaderBytes = 157;
    static constexpr size_t kSquadBytes = 2164;
    static constexpr size_t kMemberBytes = 496;
    static constexpr size_t kUnitSetupBytes = 236;
    static constexpr size_t kListEntryBytes = 16;

    CMissionData();
    virtual ~CMissionData() = default;

    // Reads a whole mission file (a game path). False for a null path, a missing file or a
    // damaged one (a count past its end); the loaded flag is cleared and the squads of an
    // earlier read are gone.
    bool Read(const char* path);
    // Writes to the stored path; false when the file cannot be written.
    bool Write() const;
    // Stores the path and writes; false for a null path.
    bool Save(const char* path);
    // Back to the constructed state except the two carried lists.
    void Clear();

    // The file image of this object, and its reverse (false for a damaged image, which
    // leaves this object unchanged).
    std::string Encode() const;
    bool Decode(std::string_view bytes);

    std::string GetTitle() const;
    void SetTitle(std::string_view cp932Title);
    int32_t GetMissionType() const { return m_header.MissionType; }
    void SetMissionType(int32_t type) { m_header.MissionType = type; }
    int32_t GetEnvironment() const { return m_header.Environment; }
    void SetEnvironment(int32_t environment) { m_header.Environment = environment; }
    int32_t GetBgmNumber() const { return m_header.BgmNumber; }
    void SetBgmNumber(int32_t number) { m_header.BgmNumber = number; }

    int32_t GetSquadCount() const { return static_cast<int32_t>(m_squads.size()); }
    std::vector<MissionSquad>& Squads() { return m_squads; }
    const std::vector<MissionSquad>& Squads() const { return m_squads; }
    std::vector<MissionListEntry>& ListA() { return m_listA; }
    std::vector<MissionListEntry>& ListB() { return m_listB; }

    bool IsLoaded() const { return m_loaded; }
    const std::string& GetFolder() const { return m_folder; }
    const std::string& GetPath() const { return m_path; }

    int32_t GetRadioCount() const { return static_cast<int32_t>(m_radio.size()); }
    // Null outside the table.
    const RadioMessage* GetRadioMessage(int32_t index) const {
        return index >= 0 && index < GetRadioCount() ? &m_radio[index] : nullptr;
    }
    void SetRadioMessages(std::vector<RadioMessage> messages) { m_radio = std::move(messages); }
    // The script's other tables (filled in memory, never stored in the file).
    MissionScriptTables& Script() { return m_script; }
    const MissionScriptTables& Script() const { return m_script; }

private:
    void ResetHeader();

    MissionHeader m_header;
    std::vector<MissionSquad> m_squads;
    std::vector<RadioMessage> m_radio;
    MissionScriptTables m_script;
    bool m_loaded = false;
    std::string m_folder;
    std::string m_path;
    std::vector<MissionListEntry> m_listA;
    std::vector<MissionListEntry> m_listB;
};

#pragma once
// The player's campaign: the machines and weapons owned, the eleven crew members, the names
// used in network play (profiles), the four squad members' machine, equipment and crew, the
// progress and the play time. Builds the two new-game set-ups and reads and writes the save
// files of the program folder.
#include "game/data/ListKey.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CUnitData;
class CWeaponData;
class CAiData;

constexpr int kSquadMembers = 4;
constexpr int kEquipmentSlots = 11;
constexpr int kStockWeaponTypes = 24;
constexpr int kSaveSlots = 14;

// One stock entry: a machine or weapon of Country 0 and how many the player has.
struct OwnedItem {
    int32_t Country;
    int32_t Type;
    int32_t Reg;
    uint32_t Free;   // not given to a squad member
    uint32_t Owned;  // Free never exceeds it
};

struct CrewRecord {
    char Name[64];  // CP932, terminated
    ListKey Key;    // the crew member's record in the AI list
    int32_t Status; // 0 available
};

struct PlayerProfile {
    char Name[20];  // terminated
    int32_t Values[4];
};

struct SquadMember {
    UnitKey Unit;
    WeaponKey Weapons[kEquipmentSlots];
    ListKey Crew;
    int32_t Value;  // kept and saved, otherwise unused
};

struct PlayerProgress {
    int32_t progress;  // 10 in a new game
    int32_t playTime;  // seconds
};

// Everything a save file holds, plus the selected profile.
struct PlayerState {
    std::vector<OwnedItem> units;
    std::array<std::vector<OwnedItem>, kStockWeaponTypes> weapons;
    std::vector<CrewRecord> crew;
    std::vector<PlayerProfile> profiles;
    std::array<SquadMember, kSquadMembers> squad{};
    int32_t selectedProfile = -1;
    PlayerProgress progress{};
};

class CPlayerData {
public:
    // Loads the unit, weapon and AI lists under folder, then builds set-up A.
    explicit CPlayerData(const char* folder);
    ~CPlayerData();
    CPlayerData(const CPlayerData&) = delete;
    CPlayerData& operator=(const CPlayerData&) = delete;

    // Slot 0 or 1 builds set-up A or B; slots 2-13 read their save file. A slot outside 0-13,
    // or a file that is missing or damaged, gives false and leaves the data as it was (a file
    // cut on a field's boundary after the lists is read, see DecodeSave).
    bool Load(int slot);
    // Writes the slot's save file through a temporary file; false (the old file kept) for a
    // slot outside 0-13 or a file that cannot be written.
    bool Save(int slot) const;

    PlayerProgress* GetProgress() { return &m_state.progress; }

    uint32_t GetUnitCount() const { return static_cast<uint32_t>(m_state.units.size()); }
    const OwnedItem* GetUnit(uint32_t index) const;
    uint32_t GetFreeWeaponCount(const WeaponKey& key) const;

    bool SetMemberUnit(int member, const UnitKey& key);
    bool SetMemberWeapon(int member, int slot, const WeaponKey& key);
    bool SetMemberCrew(int member, uint32_t crewIndex);
    // Null for a member outside 0-3 or a slot outside 0-10.
    const UnitKey* GetMemberUnit(int member) const;
    const WeaponKey* GetMemberWeapon(int member, int slot) const;
    const ListKey* GetMemberCrew(int member) const;

    const CrewRecord* GetCrew(uint32_t index) const;

    // The lists the player data was built on.
    const CUnitData* GetUnitData() const { return m_unitData.get(); }
    const CWeaponData* GetWeaponData() const { return m_weaponData.get(); }
    const CAiData* GetAiData() const { return m_aiData.get(); }

    uint32_t GetProfileCount() const { return static_cast<uint32_t>(m_state.profiles.size()); }
    PlayerProfile* GetProfile(uint32_t index);
    // Null when none is selected or the selected index is past the profiles.
    PlayerProfile* GetCurrentProfile();
    bool SelectProfile(int index);
    void AddProfile(const PlayerProfile& profile);
    // Removes a profile; the selected index is kept.
    void DeleteProfile(int index);

    // "\SaveData_A.dat" and so on: the file name of a slot, or "" outside 0-13.
    static std::string SlotFileName(int slot);
    // The save file image of a state, and back: false for bytes that end inside a list or
    // inside a field; bytes that end on a field's boundary after the lists leave the squad's
    // remaining fields empty and the progress and play time as state held them. The
    // profiles' and crew names come back terminated.
    static std::string EncodeSave(const PlayerState& state);
    static bool DecodeSave(std::string_view bytes, PlayerState& state);

private:
    void SetUp(bool second);
    void FillStock(bool second);
    void FillCrew();
    OwnedItem* UnitEntry(const UnitKey& key);
    OwnedItem* WeaponEntry(const WeaponKey& key);
    void TakeUnit(const UnitKey& key);
    void ReturnUnit(const UnitKey& key);
    void TakeWeapon(const WeaponKey& key);
    void ReturnWeapon(const WeaponKey& key);
    void CopyToLinked(const WeaponKey& key);

    std::string m_folder;
    std::unique_ptr<CUnitData> m_unitData;
    std::unique_ptr<CWeaponData> m_weaponData;
    std::unique_ptr<CAiData> m_aiData;
    PlayerState m_state;
};

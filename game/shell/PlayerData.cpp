/*
 * Keeps the campaign state in one PlayerState and moves it between three sources: the game's
 * lists, the built-in set-ups and the save files. The constructor loads the lists first, because
 * building a set-up sizes the stock and names the crew from them. Squad setters draw machines and
 * weapons from the stock and put the replaced ones back, so the free counts follow what the squad
 * carries. A save is a flat run of counted lists followed by fixed squad and progress fields, and
 * the encoder and decoder must keep the same field order. Loading decodes into a separate state,
 * which replaces the current one only when the decoding succeeds.
 */
#include "game/shell/PlayerData.h"

#include "game/data/AiData.h"
#include "game/data/ByteCodec.h"
#include "game/data/UnitData.h"
#include "game/data/WeaponData.h"
#include "game/shell/GameFile.h"
#include "platform/files/GamePath.h"
#include "platform/encoding/Encoding.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The set-ups name crew 0 to 7, so this must stay above 7 for SetMemberCrew to accept them.
constexpr int kCrewCount = 11;
constexpr int32_t kNewGameProgress = 10;
// The most of a save file that is read (a campaign's save is a few kilobytes); its parts are read
// by their counts from the start and what follows them is ignored.
constexpr size_t kMaxSaveFileBytes = 16u << 20;

// Weapon stock entries that share their counts: {type, entry, entry}.
struct LinkedPair {
    int type;
    int32_t first;
    int32_t second;
};
// No entry appears in two pairs, so one copy after a change is enough and nothing has to be passed
// on to a third entry.
constexpr LinkedPair kLinkedPairs[] = {{6, 1, 2}, {7, 1, 2}, {7, 3, 4}, {9, 0, 1}};

// The Country of 0 lets SetMemberUnit accept this key as "take the machine away", while the -1
// values keep it from matching a stock entry.
constexpr UnitKey kNoUnit{0, -1, -1};
constexpr WeaponKey kNoWeapon{0, -1, -1};

// One member of a set-up: machine, {slot, weapon} pairs, crew.
struct SetUpWeapon {
    int slot;
    WeaponKey key;
};
struct SetUpMember {
    UnitKey unit;
    SetUpWeapon weapons[3];
    // How many of the weapons above are real; the rest are zero-filled and would otherwise read as
    // weapon 0 of type 0.
    int weaponCount;
    uint32_t crew;
};

// These draws must fit the starting counts below: the four members use all four of weapon {0, 0,
// 0}, and two of them use weapon {0, 7, 1}, leaving one of its three free.
constexpr SetUpMember kSetUpA[kSquadMembers] = {
    {{0, 0, 3}, {{1, {0, 0, 0}}, {2, {0, 7, 0}}}, 2, 0},
    {{0, 0, 0}, {{1, {0, 0, 0}}, {2, {0, 7, 1}}}, 2, 1},
    {{0, 0, 0}, {{1, {0, 0, 0}}, {2, {0, 7, 1}}}, 2, 2},
    {{0, 0, 2}, {{1, {0, 0, 0}}}, 1, 3},
};
constexpr SetUpMember kSetUpB[kSquadMembers] = {
    {{0, 0, 3}, {{1, {0, 0, 0}}, {2, {0, 7, 0}}}, 2, 4},
    {{0, 0, 0}, {{2, {0, 10, 0}}, {3, {0, 6, 0}}}, 2, 5},
    {{0, 0, 0}, {{1, {0, 2, 0}}, {2, {0, 9, 0}}}, 2, 6},
    {{0, 0, 2}, {{1, {0, 4, 0}}}, 1, 7},
};

// Starting counts of set-up A: unit entries 0-4, then {type, entry, count} of weapons.
constexpr uint32_t kSetUpAUnits[] = {3, 0, 2, 1, 0};
constexpr uint32_t kSetUpBUnits[] = {4, 4, 4, 4, 4};
struct StockCount {
    int type;
    uint32_t entry;
    uint32_t count;
};
// Entries 1 and 2 of type 7 are a linked pair, so they must start with equal counts.
constexpr StockCount kSetUpAWeapons[] = {{0, 0, 4}, {7, 0, 1}, {7, 1, 3}, {7, 2, 3}, {9, 2, 1}};
constexpr uint32_t kSetUpBWeaponCount = 4;

bool ValidMember(int member) {
    return member >= 0 && member < kSquadMembers;
}

// An all-zero key names entry 0 of the stock, so an empty place needs -1. Otherwise giving set-up
// A's second member machine 0 would take one (3 to 2) and then return the supposed old one (back
// to 3).
void EmptySquad(PlayerState& state) {
    for (SquadMember& m : state.squad) {
        m.Unit = kNoUnit;
        std::fill(std::begin(m.Weapons), std::end(m.Weapons), kNoWeapon);
        m.Crew = ListKey{0, -1};
        m.Value = -1;
    }
}

// Serves unit keys, weapon keys and stock entries alike, since they share these field names. It
// writes 12 bytes, in the order GetKey reads them.
template <class Key>
void PutKey(CByteWriter& out, const Key& key) {
    out.I32(key.Country);
    out.I32(key.Type);
    out.I32(key.Reg);
}

template <class Key>
void GetKey(CByteReader& in, Key& key) {
    in.I32(key.Country);
    in.I32(key.Type);
    in.I32(key.Reg);
}

void PutItems(CByteWriter& out, const std::vector<OwnedItem>& items) {
    out.U32(static_cast<uint32_t>(items.size()));
    for (const OwnedItem& item : items) {
        PutKey(out, item);
        out.U32(item.Free);
        out.U32(item.Owned);
    }
}

// Reads a count, then that many records of recordBytes each; a count that the bytes left
// cannot hold fails before anything is allocated.
template <class T, class ReadOne>
bool GetArray(CByteReader& in, size_t recordBytes, std::vector<T>& out, ReadOne readOne) {
    uint32_t count = 0;
    // Dividing the bytes left avoids the overflow that count times recordBytes could give. With
    // 100 bytes left and records of 20, a count of 5 passes and 6 fails.
    if (!in.U32(count) || count > in.Remaining() / recordBytes) {
        in.Fail();
        return false;
    }
    out.assign(count, T{});
    for (T& item : out) {
        readOne(item);
    }
    return in.Ok();
}

bool GetItems(CByteReader& in, std::vector<OwnedItem>& items) {
    // 20 bytes are the three key fields and two counts of 4 bytes each; the number must change
    // along with PutItems.
    return GetArray(in, 20, items, [&in](OwnedItem& item) {
        GetKey(in, item);
        in.U32(item.Free);
        in.U32(item.Owned);
    });
}

// Whether a field of size bytes follows: false at the end of the bytes, and false with the
// reader failed when the bytes end inside the field.
bool WholeField(CByteReader& in, size_t size) {
    // Ending exactly here is no failure, so the reader stays good and DecodeSave can accept a
    // shorter file.
    if (in.Remaining() == 0) return false;
    // With 10 bytes left for a 12-byte key the reader fails, and DecodeSave's last check then
    // refuses the file.
    if (in.Remaining() < size) in.Fail();
    return in.Ok();
}

// The text up to its terminator (or the array's end).
template <size_t N>
std::string_view TextOf(const char (&text)[N]) {
    // strnlen stops at N, so a field without a terminator is not read past its end.
    return std::string_view(text, strnlen(text, N));
}

// Copies text into a terminated field, cut at a character boundary.
template <size_t N>
void CopyName(char (&dst)[N], std::string_view text) {
    // Clearing the whole field supplies the terminator and also keeps leftover bytes out of the
    // save file, which stores names at their full width.
    std::memset(dst, 0, N);
    const std::string_view cut = platform::CutAtCharBoundary(text, N - 1);
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!cut.empty()) {
        std::memcpy(dst, cut.data(), cut.size());
    }
}

}  // namespace

CPlayerData::CPlayerData(const char* folder)
    : m_folder(folder != nullptr ? folder : ""),
      m_unitData(std::make_unique<CUnitData>()),
      m_weaponData(std::make_unique<CWeaponData>()),
      m_aiData(std::make_unique<CAiData>()) {
    m_unitData->Load((m_folder + SJIS("\\Data\\Unit\\ユニットリスト.dat")).c_str());
    m_weaponData->Load((m_folder + SJIS("\\Data\\Weapon\\武器リスト.dat")).c_str());
    m_aiData->Load((m_folder + SJIS("\\Data\\AI\\ＡＩリスト.dat")).c_str());
    // Must come after the three loads above: the set-up reads the list counts and the crew names.
    Load(0);
}

// Defined here because the header only declares the list classes, and unique_ptr needs their full
// types to delete them.
CPlayerData::~CPlayerData() = default;

// Slots 0 and 2 share file A and slots 1 and 3 share file B, so what Save(0) writes is read back
// by Load(2). From slot 4 on the files are numbered from 01: slot 13 gives "\SaveData10.dat".
std::string CPlayerData::SlotFileName(int slot) {
    if (slot < 0 || slot >= kSaveSlots) {
        return {};
    }
    if (slot < 4) {
        return slot % 2 == 0 ? "\\SaveData_A.dat" : "\\SaveData_B.dat";
    }
    char name[32];
    std::snprintf(name, sizeof name, "\\SaveData%02d.dat", slot - 3);
    return name;
}

bool CPlayerData::Load(int slot) {
    if (slot == 0 || slot == 1) {
        SetUp(slot == 1);
        return true;
    }
    const std::string name = SlotFileName(slot);
    std::string bytes;
    PlayerState loaded;
    // DecodeSave keeps the progress it is handed when the file ends before those fields, so the
    // current values go in first.
    loaded.progress = m_state.progress;
    if (name.empty() || !ReadGameFileStart(m_folder + name, kMaxSaveFileBytes, bytes) || !DecodeSave(bytes, loaded)) {
        return false;
    }
    m_state = std::move(loaded);
    return true;
}

bool CPlayerData::Save(int slot) const {
    const std::string name = SlotFileName(slot);
    return !name.empty() && platform::WriteGameFile(m_folder + name, EncodeSave(m_state));
}

// Lists carry a count, while the weapon stocks and squad members are fixed in number and carry
// none. A member takes 156 bytes: 12 for the machine, 132 for eleven weapons, 8 for the crew key
// and 4 for the value. The selected profile is not written.
std::string CPlayerData::EncodeSave(const PlayerState& state) {
    CByteWriter out;
    PutItems(out, state.units);
    for (const auto& stock : state.weapons) {
        PutItems(out, stock);
    }
    out.U32(static_cast<uint32_t>(state.crew.size()));
    for (const CrewRecord& c : state.crew) {
        out.Bytes(c.Name, sizeof c.Name);
        out.I32(c.Key.section);
        out.I32(c.Key.index);
        out.I32(c.Status);
    }
    out.U32(static_cast<uint32_t>(state.profiles.size()));
    for (const PlayerProfile& p : state.profiles) {
        out.Bytes(p.Name, sizeof p.Name);
        for (int32_t v : p.Values) {
            out.I32(v);
        }
    }
    for (const SquadMember& m : state.squad) {
        PutKey(out, m.Unit);
        for (const WeaponKey& w : m.Weapons) {
            PutKey(out, w);
        }
        out.I32(m.Crew.section);
        out.I32(m.Crew.index);
        out.I32(m.Value);
    }
    out.I32(state.progress.progress);
    out.I32(state.progress.playTime);
    return out.Data();
}

bool CPlayerData::DecodeSave(std::string_view bytes, PlayerState& state) {
    CByteReader in(bytes);
    PlayerState read;
    // Once ok is false the later lists are skipped, since their start in the bytes is no longer
    // known.
    bool ok = GetItems(in, read.units);
    for (auto& stock : read.weapons) {
        ok = ok && GetItems(in, stock);
    }
    // 76 bytes: a 64-byte name and three 4-byte numbers.
    ok = ok && GetArray(in, 76, read.crew, [&in](CrewRecord& c) {
        in.Bytes(c.Name, sizeof c.Name);
        // The file may hold a name with no terminator, and users of the name rely on one.
        c.Name[sizeof c.Name - 1] = '\0';
        in.I32(c.Key.section);
        in.I32(c.Key.index);
        in.I32(c.Status);
    });
    // 36 bytes: a 20-byte name and four 4-byte values.
    ok = ok && GetArray(in, 36, read.profiles, [&in](PlayerProfile& p) {
        in.Bytes(p.Name, sizeof p.Name);
        p.Name[sizeof p.Name - 1] = '\0';
        for (int32_t& v : p.Values) {
            in.I32(v);
        }
    });
    if (!ok) {
        return false;
    }
    // After the lists a file may end on any field's boundary: the fields it lacks keep their
    // emptied values (progress and play time what they were before).
    EmptySquad(read);
    read.progress = state.progress;
    for (SquadMember& m : read.squad) {
        if (WholeField(in, 12)) GetKey(in, m.Unit);
        for (WeaponKey& w : m.Weapons) {
            if (WholeField(in, 12)) GetKey(in, w);
        }
        if (WholeField(in, 8)) {
            in.I32(m.Crew.section);
            in.I32(m.Crew.index);
        }
        if (WholeField(in, 4)) in.I32(m.Value);
    }
    if (WholeField(in, 4)) in.I32(read.progress.progress);
    if (WholeField(in, 4)) in.I32(read.progress.playTime);
    if (!in.Ok()) {
        return false;
    }
    // The file does not say which profile was selected, so GetCurrentProfile gives null after a
    // load until SelectProfile is called.
    read.selectedProfile = -1;
    state = std::move(read);
    return true;
}

// The order matters: the squad is emptied and the stock and crew filled before the members are
// equipped, because the setters check and lower those counts. If a list lacks an entry the setter
// refuses it and that place stays empty.
void CPlayerData::SetUp(bool second) {
    m_state = PlayerState{};
    EmptySquad(m_state);
    FillStock(second);
    FillCrew();
    PlayerProfile profile{};
    CopyName(profile.Name, "New Player");
    m_state.profiles.push_back(profile);
    m_state.selectedProfile = 0;
    m_state.progress = {kNewGameProgress, 0};
    for (int member = 0; member < kSquadMembers; ++member) {
        const SetUpMember& m = second ? kSetUpB[member] : kSetUpA[member];
        SetMemberUnit(member, m.unit);
        for (int i = 0; i < m.weaponCount; ++i) {
            SetMemberWeapon(member, m.weapons[i].slot, m.weapons[i].key);
        }
        SetMemberCrew(member, m.crew);
    }
}

// The stock has one entry per list record; the set-up counts go to the entries that exist.
void CPlayerData::FillStock(bool second) {
    const int32_t units = std::max(0, m_unitData->GetCount(0, 0));
    for (int32_t i = 0; i < units; ++i) {
        // The count tables have five values; machines further down the list start with none.
        const uint32_t n = i < 5 ? (second ? kSetUpBUnits[i] : kSetUpAUnits[i]) : 0;
        // The position in the vector must equal Reg, because UnitEntry indexes with it instead of
        // searching.
        m_state.units.push_back({0, 0, i, n, n});
    }
    for (int type = 0; type < kStockWeaponTypes; ++type) {
        // A type the list does not have gives no slot and leaves its stock empty, so WeaponEntry
        // finds nothing for it.
        const auto slot = m_weaponData->FindType(0, type);
        const int32_t count = slot ? std::max(0, slot->Count) : 0;
        const uint32_t n = second ? kSetUpBWeaponCount : 0;
        for (int32_t i = 0; i < count; ++i) {
            m_state.weapons[type].push_back({0, type, i, n, n});
        }
    }
    if (second) {
        return;
    }
    for (const StockCount& c : kSetUpAWeapons) {
        auto& stock = m_state.weapons[c.type];
        // A shorter weapon list may lack this entry, in which case its count is dropped.
        if (c.entry < stock.size()) {
            stock[c.entry].Free = stock[c.entry].Owned = c.count;
        }
    }
}

void CPlayerData::FillCrew() {
    for (int32_t k = 0; k < kCrewCount; ++k) {
        CrewRecord crew{};
        crew.Key = ListKey{0, k};
        const AiRecord* record = m_aiData->GetData(crew.Key);
        // Without an AI record the crew member is still added, with an empty name, so that crew
        // indexes keep matching the list.
        CopyName(crew.Name, record != nullptr ? TextOf(record->Name) : std::string_view());
        m_state.crew.push_back(crew);
    }
}

const OwnedItem* CPlayerData::GetUnit(uint32_t index) const {
    return index < m_state.units.size() ? &m_state.units[index] : nullptr;
}

OwnedItem* CPlayerData::UnitEntry(const UnitKey& key) {
    // Machines have a single stock, that of Country 0 and Type 0; other keys, kNoUnit included,
    // give null, and taking or returning them does nothing.
    if (key.Country != 0 || key.Type != 0 || key.Reg < 0 || static_cast<size_t>(key.Reg) >= m_state.units.size()) {
        return nullptr;
    }
    return &m_state.units[key.Reg];
}

OwnedItem* CPlayerData::WeaponEntry(const WeaponKey& key) {
    if (key.Country != 0 || key.Type < 0 || key.Type >= kStockWeaponTypes || key.Reg < 0) {
        return nullptr;
    }
    auto& stock = m_state.weapons[key.Type];
    return static_cast<size_t>(key.Reg) < stock.size() ? &stock[key.Reg] : nullptr;
}

uint32_t CPlayerData::GetFreeWeaponCount(const WeaponKey& key) const {
    // The cast only reuses the lookup, which changes nothing itself; the entry is just read here.
    const OwnedItem* entry = const_cast<CPlayerData*>(this)->WeaponEntry(key);
    return entry != nullptr ? entry->Free : 0;
}

void CPlayerData::TakeUnit(const UnitKey& key) {
    // Free is unsigned, so taking from 0 would wrap round to a huge count.
    if (OwnedItem* entry = UnitEntry(key); entry != nullptr && entry->Free > 0) {
        --entry->Free;
    }
}

void CPlayerData::ReturnUnit(const UnitKey& key) {
    // The limit keeps Free from passing Owned if a machine is returned that was not drawn from the
    // stock.
    if (OwnedItem* entry = UnitEntry(key); entry != nullptr && entry->Free < entry->Owned) {
        ++entry->Free;
    }
}

void CPlayerData::TakeWeapon(const WeaponKey& key) {
    if (OwnedItem* entry = WeaponEntry(key); entry != nullptr) {
        entry->Free -= entry->Free > 0 ? 1 : 0;
        // Linked entries are one supply under two numbers. Taking weapon {0, 7, 1} at 3 free
        // leaves 2, and entry 2 must then show 2 as well.
        CopyToLinked(key);
    }
}

void CPlayerData::ReturnWeapon(const WeaponKey& key) {
    if (OwnedItem* entry = WeaponEntry(key); entry != nullptr) {
        entry->Free += entry->Free < entry->Owned ? 1 : 0;
        CopyToLinked(key);
    }
}

// The other entry of a linked pair takes the counts of the entry just changed.
void CPlayerData::CopyToLinked(const WeaponKey& key) {
    for (const LinkedPair& pair : kLinkedPairs) {
        if (pair.type != key.Type || (key.Reg != pair.first && key.Reg != pair.second)) {
            continue;
        }
        const int32_t other = key.Reg == pair.first ? pair.second : pair.first;
        OwnedItem* from = WeaponEntry(key);
        OwnedItem* to = WeaponEntry(WeaponKey{0, key.Type, other});
        // The partner may be missing from a shorter weapon list.
        if (from != nullptr && to != nullptr) {
            to->Free = from->Free;
            to->Owned = from->Owned;
        }
    }
}

bool CPlayerData::SetMemberUnit(int member, const UnitKey& key) {
    if (!ValidMember(member) || key.Country != 0) {
        return false;
    }
    // A key with Type -1 or a negative Reg empties the place: nothing is drawn and the old machine
    // still goes back.
    if (key.Type != -1 && key.Reg >= 0) {
        const OwnedItem* entry = UnitEntry(key);
        if (entry == nullptr || entry->Free == 0) {
            return false;
        }
        TakeUnit(key);
    }
    SquadMember& m = m_state.squad[member];
    // The new machine is drawn before the old one is returned, so a refusal above leaves both the
    // squad and the stock unchanged. It also means that setting the machine already held needs
    // another free one.
    ReturnUnit(m.Unit);
    m.Unit = key;
    return true;
}

bool CPlayerData::SetMemberWeapon(int member, int slot, const WeaponKey& key) {
    if (!ValidMember(member) || slot < 0 || slot >= kEquipmentSlots) {
        return false;
    }
    WeaponKey& stored = m_state.squad[member].Weapons[slot];
    if (key.Country != 0) {
        stored = key;
        return false;
    }
    if (key.Type != -1 && key.Reg >= 0) {
        const OwnedItem* entry = WeaponEntry(key);
        if (entry == nullptr || entry->Free == 0) {
            return false;
        }
        TakeWeapon(key);
    }
    // Works across linked entries too: with 1 free, changing from {0, 7, 1} to {0, 7, 2} lowers
    // both entries to 0 and this return brings both back to 1.
    ReturnWeapon(stored);
    stored = key;
    return true;
}

// Stores the crew member's list key, not the index. Crew are not counted like stock, so nothing
// here stops two squad members from having the same one.
bool CPlayerData::SetMemberCrew(int member, uint32_t crewIndex) {
    if (!ValidMember(member) || crewIndex >= m_state.crew.size()) {
        return false;
    }
    m_state.squad[member].Crew = m_state.crew[crewIndex].Key;
    return true;
}

const UnitKey* CPlayerData::GetMemberUnit(int member) const {
    return ValidMember(member) ? &m_state.squad[member].Unit : nullptr;
}

const WeaponKey* CPlayerData::GetMemberWeapon(int member, int slot) const {
    return ValidMember(member) && slot >= 0 && slot < kEquipmentSlots ? &m_state.squad[member].Weapons[slot] : nullptr;
}

const ListKey* CPlayerData::GetMemberCrew(int member) const {
    return ValidMember(member) ? &m_state.squad[member].Crew : nullptr;
}

// The pointer leads into the crew vector, so it must not be kept across a Load, which replaces
// that vector.
const CrewRecord* CPlayerData::GetCrew(uint32_t index) const {
    return index < m_state.crew.size() ? &m_state.crew[index] : nullptr;
}

// AddProfile can move the profiles in memory, so fetch the pointer again after adding, deleting or
// loading.
PlayerProfile* CPlayerData::GetProfile(uint32_t index) {
    return index < m_state.profiles.size() ? &m_state.profiles[index] : nullptr;
}

PlayerProfile* CPlayerData::GetCurrentProfile() {
    const int32_t selected = m_state.selectedProfile;
    return selected >= 0 ? GetProfile(static_cast<uint32_t>(selected)) : nullptr;
}

bool CPlayerData::SelectProfile(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_state.profiles.size()) {
        return false;
    }
    m_state.selectedProfile = index;
    return true;
}

void CPlayerData::AddProfile(const PlayerProfile& profile) {
    m_state.profiles.push_back(profile);
    // The caller's name may fill all 20 bytes; the stored copy is cut to 19 so that it always
    // ends.
    m_state.profiles.back().Name[sizeof profile.Name - 1] = '\0';
}

// Later profiles move down by one, so indexes a caller holds for them must be lowered too. An
// index outside the list is ignored.
void CPlayerData::DeleteProfile(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_state.profiles.size()) {
        return;
    }
    // The selected index stays, whichever profile it then names; one left past the profiles
    // names none until a profile is added at it.
    m_state.profiles.erase(m_state.profiles.begin() + index);
}

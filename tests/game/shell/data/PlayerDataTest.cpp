/*
 * Checks CPlayerData against the compiled sample lists: its two built-in set-ups, the moves of
 * machines, weapons and crew between stock and squad, the profiles and the save files. The
 * constructor alone gives set-up A and Load(1) gives set-up B, so the tests use these as two known
 * states that differ. To compare whole states, the fixture saves to slot 13 and hands back the
 * bytes, or decodes them into a PlayerState. The damage tests cut or overwrite such an image at
 * offsets worked out from the field sizes, so a change of the save format must be followed there.
 */
#include "tests/game/shell/data/PlayerDataFixture.h"

#include <csignal>
#include <cstring>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Gives 999 for a machine that does not exist, a count no test expects, so a missing record fails
// the comparison instead of dereferencing null.
uint32_t FreeUnit(const CPlayerData& data, uint32_t reg) {
    const OwnedItem* item = data.GetUnit(reg);
    return item != nullptr ? item->Free : 999;
}

// A null key counts as different, so a lookup that wrongly finds nothing fails the expectation
// without a crash.
bool SameKey(const WeaponKey* key, WeaponKey expected) {
    return key != nullptr && key->Country == expected.Country && key->Type == expected.Type && key->Reg == expected.Reg;
}

bool SameKey(const UnitKey* key, UnitKey expected) {
    return key != nullptr && key->Country == expected.Country && key->Type == expected.Type && key->Reg == expected.Reg;
}

// The stock part of a state as it is saved.
std::string StockImage(const PlayerState& state) {
    // Everything but units and weapons stays at its default, so two of these images can differ
    // only in the stock, whatever happened to the squad, crew or profiles.
    PlayerState stock;
    stock.units = state.units;
    stock.weapons = state.weapons;
    return CPlayerData::EncodeSave(stock);
}

// No Load call is needed for set-up A: the constructor reads the lists in the program folder and
// builds the campaign from them.
TEST_F(PlayerDataTest, ANewCampaignIsSetUpAFromTheLists) {
    CPlayerData data(".");
    ASSERT_EQ(data.GetUnitCount(), 5u);
    const uint32_t units[] = {1, 0, 1, 0, 0};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(FreeUnit(data, i), units[i]) << "machine " << i;
    }
    // The free count leaves out what the squad holds. Machine 3 is owned once and member 0 has it,
    // so it shows 0 free above and 1 owned here.
    EXPECT_EQ(data.GetUnit(3)->Owned, 1u);
    EXPECT_EQ(data.GetUnit(5), nullptr);
    // A key with no stock record answers 0, just as a weapon with none free does: here another
    // country, the empty key, entry 99 and type 24, one past the types 0 to 23.
    struct {
        WeaponKey key;
        uint32_t free;
    } weapons[] = {{{0, 0, 0}, 0}, {{0, 7, 0}, 0}, {{0, 7, 1}, 1}, {{0, 7, 2}, 1}, {{0, 9, 2}, 1},
                   {{0, 9, 0}, 0}, {{1, 7, 1}, 0}, {{0, -1, -1}, 0}, {{0, 7, 99}, 0}, {{0, 24, 0}, 0}};
    for (const auto& w : weapons) {
        EXPECT_EQ(data.GetFreeWeaponCount(w.key), w.free) << w.key.Type << ":" << w.key.Reg;
    }
    EXPECT_TRUE(SameKey(data.GetMemberUnit(0), {0, 0, 3}));
    EXPECT_TRUE(SameKey(data.GetMemberWeapon(0, 2), {0, 7, 0}));
    EXPECT_TRUE(SameKey(data.GetMemberWeapon(2, 2), {0, 7, 1}));
    EXPECT_TRUE(SameKey(data.GetMemberWeapon(3, 2), {0, -1, -1}));
    EXPECT_TRUE(SameKey(data.GetMemberWeapon(3, 0), {0, -1, -1}));
    EXPECT_EQ(data.GetMemberCrew(3)->index, 3);
    // An empty place is a key of -1 and -1, as in member 3's slots above. Null is kept for indices
    // past the four members and the eleven weapon slots.
    EXPECT_EQ(data.GetMemberUnit(4), nullptr);
    EXPECT_EQ(data.GetMemberWeapon(0, 11), nullptr);

    // Crew k must carry the name of entry k in section 0 of the AI list, so the list is loaded
    // again here as the independent source.
    CAiData ai;
    ai.Load(SJIS("Data\\AI\\ＡＩリスト.dat"));
    for (uint32_t k = 0; k < 11; ++k) {
        const CrewRecord* crew = data.GetCrew(k);
        ASSERT_NE(crew, nullptr);
        EXPECT_EQ(crew->Key.index, static_cast<int32_t>(k));
        EXPECT_STREQ(crew->Name, ai.GetData(ListKey{0, static_cast<int32_t>(k)})->Name);
    }
    EXPECT_EQ(data.GetCrew(11), nullptr);
    ASSERT_EQ(data.GetProfileCount(), 1u);
    EXPECT_STREQ(data.GetCurrentProfile()->Name, "New Player");
    EXPECT_EQ(data.GetProgress()->progress, 10);
    EXPECT_EQ(data.GetProgress()->playTime, 0);
    // The member value is read by way of a save and its decoding; a new campaign starts it at -1.
    EXPECT_EQ(State(data).squad[0].Value, -1);
}

TEST_F(PlayerDataTest, SetUpBGivesFourOfEverythingAndItsOwnSquad) {
    CPlayerData data(".");
    // A play time other than 0 shows that Load(1) starts the campaign afresh instead of only
    // replacing the stock and squad.
    data.GetProgress()->playTime = 77;
    ASSERT_TRUE(data.Load(1));
    EXPECT_EQ(data.GetProgress()->playTime, 0);
    // From four of each, the four squad members take two of machine 0 and one each of machines 2
    // and 3: 4 - 2 = 2, 4 - 1 = 3, and machines 1 and 4 keep all 4.
    const uint32_t units[] = {2, 4, 3, 3, 4};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(FreeUnit(data, i), units[i]) << "machine " << i;
    }
    EXPECT_EQ(data.GetFreeWeaponCount({0, 0, 0}), 3u);
    EXPECT_EQ(data.GetFreeWeaponCount({0, 6, 0}), 3u);
    EXPECT_EQ(data.GetFreeWeaponCount({0, 10, 0}), 3u);
    EXPECT_EQ(data.GetFreeWeaponCount({0, 9, 0}), 3u);
    // The squad's use of entry 0 lowers entry 1 as well, since linked entries are counted
    // together; entry 2 is outside the link and stays at 4.
    EXPECT_EQ(data.GetFreeWeaponCount({0, 9, 1}), 3u) << "linked with entry 0";
    EXPECT_EQ(data.GetFreeWeaponCount({0, 9, 2}), 4u);
    EXPECT_TRUE(SameKey(data.GetMemberWeapon(1, 1), {0, -1, -1}));
    EXPECT_TRUE(SameKey(data.GetMemberWeapon(1, 3), {0, 6, 0}));
    EXPECT_EQ(data.GetMemberCrew(0)->index, 4);
    EXPECT_EQ(data.GetMemberCrew(3)->index, 7);
}

TEST_F(PlayerDataTest, MachinesComeFromAndGoBackToTheStock) {
    CPlayerData data(".");
    // A refused change must leave the member's present machine in place, so the check for a free
    // one has to come before the old one is given back.
    EXPECT_FALSE(data.SetMemberUnit(1, {0, 0, 1})) << "none free";
    EXPECT_TRUE(SameKey(data.GetMemberUnit(1), {0, 0, 0}));
    EXPECT_FALSE(data.SetMemberUnit(1, {1, 0, 0})) << "another country";
    EXPECT_FALSE(data.SetMemberUnit(1, {0, 0, 5})) << "beyond the stock";
    EXPECT_FALSE(data.SetMemberUnit(1, {0, 1, 0})) << "not a type-0 machine";
    EXPECT_FALSE(data.SetMemberUnit(-1, {0, -1, -1}));
    EXPECT_EQ(FreeUnit(data, 3), 0u);
    EXPECT_TRUE(data.SetMemberUnit(0, {0, -1, -1}));
    EXPECT_EQ(FreeUnit(data, 3), 1u) << "the empty key gives the machine back";
    EXPECT_TRUE(data.SetMemberUnit(0, {0, 0, 2}));
    EXPECT_EQ(FreeUnit(data, 2), 0u);
    // The empty key is set twice on purpose. The first call returns machine 2 to the stock; the
    // second finds nothing held and must not add another.
    EXPECT_TRUE(data.SetMemberUnit(0, {0, -1, -1}));
    EXPECT_TRUE(data.SetMemberUnit(0, {0, -1, -1}));
    EXPECT_EQ(FreeUnit(data, 2), 1u) << "never above the owned count";
}

TEST_F(PlayerDataTest, WeaponsMoveThroughTheStockAndLinkedEntriesFollow) {
    CPlayerData data(".");
    const PlayerState before = State(data);
    // For a key of another country the result is false and yet the slot takes the key, so a caller
    // cannot read false as "nothing changed". The stock is left alone, as it has no record to
    // count for that key.
    EXPECT_FALSE(data.SetMemberWeapon(0, 2, {1, 7, 3}));
    EXPECT_TRUE(SameKey(data.GetMemberWeapon(0, 2), {1, 7, 3})) << "stored as it is";
    const PlayerState after = State(data);
    EXPECT_EQ(StockImage(before), StockImage(after)) << "no stock count changes (the weapon the slot held is not returned)";

    EXPECT_FALSE(data.SetMemberWeapon(0, 11, {0, 7, 1}));
    EXPECT_FALSE(data.SetMemberWeapon(0, 3, {0, 7, 5}));
    EXPECT_FALSE(data.SetMemberWeapon(0, 3, {0, 7, 0})) << "none free";
    // Taking entry 2 also uses up entry 1, from 1 free to 0 for both, and emptying the slot brings
    // both back to 1.
    ASSERT_TRUE(data.SetMemberWeapon(0, 3, {0, 7, 2}));
    EXPECT_EQ(data.GetFreeWeaponCount({0, 7, 2}), 0u);
    EXPECT_EQ(data.GetFreeWeaponCount({0, 7, 1}), 0u) << "linked";
    ASSERT_TRUE(data.SetMemberWeapon(0, 3, {0, -1, -1}));
    EXPECT_EQ(data.GetFreeWeaponCount({0, 7, 1}), 1u);
    EXPECT_EQ(data.GetFreeWeaponCount({0, 7, 2}), 1u);
}

TEST_F(PlayerDataTest, CrewIsChosenByIndex) {
    CPlayerData data(".");
    EXPECT_TRUE(data.SetMemberCrew(0, 10));
    EXPECT_EQ(data.GetMemberCrew(0)->index, 10);
    // The crew has indices 0 to 10 and the squad members 0 to 3, so 11 and 4 are the first values
    // refused, and a refusal keeps the earlier choice.
    EXPECT_FALSE(data.SetMemberCrew(0, 11));
    EXPECT_FALSE(data.SetMemberCrew(4, 0));
    EXPECT_EQ(data.GetMemberCrew(0)->index, 10);
}

TEST_F(PlayerDataTest, ProfilesAreAddedDeletedAndSelected) {
    CPlayerData data(".");
    for (const char* name : {"Second", "Third"}) {
        PlayerProfile p{};
        std::strcpy(p.Name, name);
        data.AddProfile(p);
    }
    // With "New Player" at 0 and the two added ones at 1 and 2, index 3 is the first without a
    // profile. Selecting or deleting it, or -1, changes nothing.
    EXPECT_FALSE(data.SelectProfile(3));
    EXPECT_FALSE(data.SelectProfile(-1));
    ASSERT_TRUE(data.SelectProfile(1));
    data.DeleteProfile(3);
    data.DeleteProfile(-1);
    ASSERT_EQ(data.GetProfileCount(), 3u);
    // Removing "Second" moves "Third" from index 2 to 1. The selection is a plain index, so it now
    // means "Third"; once that is deleted too, one profile is left and index 1 names none.
    data.DeleteProfile(1);
    ASSERT_EQ(data.GetProfileCount(), 2u);
    EXPECT_STREQ(data.GetProfile(0)->Name, "New Player");
    EXPECT_STREQ(data.GetProfile(1)->Name, "Third");
    EXPECT_EQ(data.GetProfile(2), nullptr);
    ASSERT_NE(data.GetCurrentProfile(), nullptr);
    EXPECT_STREQ(data.GetCurrentProfile()->Name, "Third") << "the selected index stays";
    data.DeleteProfile(1);
    EXPECT_EQ(data.GetCurrentProfile(), nullptr) << "an index past the profiles selects none";
    EXPECT_TRUE(data.SelectProfile(0));
}

// Deleting a profile keeps the selected index, whichever profile it then names; an index left
// past the profiles names none, until a profile is added at it.
TEST_F(PlayerDataTest, DeletingAProfileKeepsTheSelectedIndex) {
    // Each case starts from P0 to P3. For select 2 and remove 0, the list becomes P1, P2, P3 and
    // index 2 names P3.
    const struct {
        int select, remove;
        const char* selected;  // its name afterwards, null for none
    } cases[] = {
        {2, 0, "P3"},       // the index stays: it now names the next profile
        {1, 1, "P2"},       // the selected one deleted
        {2, 3, "P2"},       // a profile after it
        {0, 0, "P1"},
        {3, 1, nullptr},    // left past the end
        {3, 3, nullptr},    // the last, selected, deleted
        {-1, 0, "P1"},      // the new game's index 0, kept through both deletions
        {1, 4, "P1"},       // no such profile: nothing changes
        {1, -1, "P1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.select) + " " + std::to_string(c.remove));
        CPlayerData data(".");
        // The campaign's own "New Player" goes first, so that P0 to P3 sit at indices 0 to 3.
        data.DeleteProfile(0);
        for (const char* name : {"P0", "P1", "P2", "P3"}) {
            PlayerProfile p{};
            std::strcpy(p.Name, name);
            data.AddProfile(p);
        }
        // A select of -1 stands for making no selection at all, which leaves the new campaign's
        // index in force.
        if (c.select >= 0) { ASSERT_TRUE(data.SelectProfile(c.select)); }
        data.DeleteProfile(c.remove);
        const PlayerProfile* current = data.GetCurrentProfile();
        if (!c.selected) {
            EXPECT_EQ(current, nullptr);
            // In both null cases index 3 is kept with three profiles left, so the next one added
            // lands at exactly index 3 and becomes the current one.
            PlayerProfile added{};
            std::strcpy(added.Name, "Added");
            data.AddProfile(added);
            ASSERT_NE(data.GetCurrentProfile(), nullptr) << "the kept index names the profile added at it";
            EXPECT_STREQ(data.GetCurrentProfile()->Name, "Added");
            continue;
        }
        ASSERT_NE(current, nullptr);
        EXPECT_STREQ(current->Name, c.selected);
    }
}

TEST_F(PlayerDataTest, SavesRoundTripPerSlotAndFileName) {
    // Slots 0 and 2 share one file and so do 1 and 3; from slot 4 on the number in the name is the
    // slot less 3, so slot 13 gives 10.
    const struct {
        int slot;
        const char* file;
    } slots[] = {{0, "SaveData_A.dat"},  {1, "SaveData_B.dat"},  {2, "SaveData_A.dat"}, {3, "SaveData_B.dat"},
                 {4, "SaveData01.dat"},  {5, "SaveData02.dat"},  {9, "SaveData06.dat"}, {13, "SaveData10.dat"}};
    CPlayerData data(".");
    data.SetMemberUnit(0, {0, -1, -1});
    data.GetProgress()->progress = 3;
    data.GetProgress()->playTime = 4321;
    PlayerProfile p{};
    std::strcpy(p.Name, "Host");
    p.Values[2] = 9;
    data.AddProfile(p);
    const std::string image = Image(data);
    CWeaponData weapons;
    weapons.Load(SJIS("Data\\Weapon\\武器リスト.dat"));
    // Each stock record takes 20 bytes and each profile 36. The 5 are the machines, and the loop
    // adds the weapon entries of country 0. The fixed 1576 bytes include 11 crew records of 76 and
    // 632 bytes of squad, progress and play time.
    size_t items = 5;
    for (int type = 0; type < 24; ++type) {
        items += weapons.FindType(0, type) ? weapons.FindType(0, type)->Count : 0;
    }
    ASSERT_EQ(image.size(), 1576u + 20u * items + 36u * 2);
    for (const auto& s : slots) {
        SCOPED_TRACE(s.slot);
        ASSERT_TRUE(data.Save(s.slot));
        EXPECT_EQ(ReadFile(s.file), image);
        CPlayerData other(".");
        // Loading slots 0 and 1 builds a campaign instead of reading the file, so only slots from
        // 2 up can give the saved state back.
        if (s.slot >= 2) {
            ASSERT_TRUE(other.Load(s.slot));
            EXPECT_EQ(Image(other), image);
            EXPECT_EQ(other.GetCurrentProfile(), nullptr) << "no profile is selected after a load";
            EXPECT_EQ(other.GetProgress()->playTime, 4321);
        }
        // Some slots share a file name, so the file is removed before the next pass, which then
        // has to write its own.
        std::filesystem::remove(File(s.file));
    }
    ASSERT_TRUE(data.Save(0));
    CPlayerData fresh(".");
    // The file just saved holds 4321 and this object 5, so a play time of 0 can come from neither
    // and must be the new campaign's.
    fresh.GetProgress()->playTime = 5;
    ASSERT_TRUE(fresh.Load(0));
    EXPECT_EQ(fresh.GetProgress()->playTime, 0) << "slot 0 builds a new campaign, it does not read the file";
    for (int slot : {-1, 14, 15, 16}) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(data.Save(slot)) << "slots are 0 to 13";
        EXPECT_FALSE(data.Load(slot));
        EXPECT_EQ(CPlayerData::SlotFileName(slot), "");
    }
}

TEST_F(PlayerDataTest, MissingOrDamagedSavesAreRejectedWithTheDataUnchanged) {
    CPlayerData saved(".");
    saved.GetProgress()->playTime = 100;
    const std::string good = Image(saved);
    // Counted back from the end: 624 bytes of squad, 8 of progress and play time, one profile of
    // 36 with its 4-byte count, and 11 crew records of 76 with theirs.
    const size_t stockEnd = good.size() - 624 - 8 - 4 - 36 - 4 - 11 * 76;
    std::string hugeCount = good;
    // The image begins with the unit count. At 0xFFFFFFFF it promises far more records than the
    // file has bytes for, and the load has to fail on that, not try to make room for them.
    std::memset(hugeCount.data(), 0xFF, 4);
    std::string hugeProfiles = good;
    std::memset(hugeProfiles.data() + good.size() - 632 - 36 - 4, 0xFF, 4);

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut in the unit count", good.substr(0, 3)},
        {"cut after the stock", good.substr(0, stockEnd)},
        {"cut in the crew", good.substr(0, stockEnd + 100)},
        {"cut in the play time", good.substr(0, good.size() - 1)},
        {"unit count 0xFFFFFFFF", hugeCount},
        {"profile count 0xFFFFFFFF", hugeProfiles},
    };
    CPlayerData data(".");
    // The target holds set-up B with a profile selected, unlike the saved set-up A, so even a
    // partly applied load or a lost selection would show.
    data.Load(1);
    data.SelectProfile(0);
    const std::string before = Image(data);
    for (const auto& c : cases) {
        WriteFile("SaveData03.dat", c.bytes);
        EXPECT_FALSE(data.Load(6)) << c.name;
        EXPECT_EQ(Image(data), before) << c.name;
        EXPECT_NE(data.GetCurrentProfile(), nullptr) << c.name;
    }
    EXPECT_FALSE(data.Load(7)) << "missing file";
    EXPECT_EQ(Image(data), before);

    WriteFile("SaveData03.dat", good + "trailing");
    EXPECT_TRUE(data.Load(6)) << "bytes past the save are not read";
    EXPECT_EQ(Image(data), good);
}

TEST_F(PlayerDataTest, NamesWithoutTerminatorComeBackTerminated) {
    CPlayerData data(".");
    // The image has one profile, so its record starts 36 bytes before the 632-byte tail, and the
    // crew records end just before the 4-byte profile count. In both records the name comes first,
    // in fields of 20 and 64 bytes; filling them leaves no terminator, and the load gives up the
    // last byte for one: 19 and 63 characters.
    std::string image = Image(data);
    const size_t profile = image.size() - 632 - 36;
    std::memset(image.data() + profile, 'N', 20);
    const size_t crew = profile - 4 - 11 * 76;
    std::memset(image.data() + crew, 'C', 64);
    WriteFile("SaveData01.dat", image);
    ASSERT_TRUE(data.Load(4));
    EXPECT_EQ(std::string(data.GetProfile(0)->Name), std::string(19, 'N'));
    EXPECT_EQ(std::string(data.GetCrew(0)->Name), std::string(63, 'C'));
}

TEST_F(PlayerDataTest, SetUpsOnShortOrMissingListsStayInsideTheStock) {
    {
        // The lists are cut before the CPlayerData is made, as its constructor reads them.
        // Machines 0 and 1 remain, type 7 keeps two weapons, type 9 one and type 0 none, and the
        // AI list is gone.
        EditableUnitData units;
        ASSERT_TRUE(units.Load(SJIS("Data\\Unit\\ユニットリスト.dat")));
        units.Keep(0, 2);
        ASSERT_TRUE(units.Save(SJIS("Data\\Unit\\ユニットリスト.dat")));
        EditableWeaponData weapons;
        ASSERT_TRUE(weapons.Load(SJIS("Data\\Weapon\\武器リスト.dat")));
        weapons.Keep(7, 2);
        weapons.Keep(9, 1);
        weapons.Keep(0, 0);
        ASSERT_TRUE(weapons.Save(SJIS("Data\\Weapon\\武器リスト.dat")));
        std::filesystem::remove(File("Data/AI/ＡＩリスト.dat"));
    }
    CPlayerData data(".");
    ASSERT_EQ(data.GetUnitCount(), 2u);
    EXPECT_EQ(FreeUnit(data, 0), 1u);
    // A set-up names fixed machines and weapons. Where the list lacks one, the member's place
    // stays empty and the campaign is still built.
    EXPECT_TRUE(SameKey(data.GetMemberUnit(0), {0, -1, -1})) << "machine 3 does not exist";
    EXPECT_TRUE(SameKey(data.GetMemberWeapon(0, 1), {0, -1, -1}));
    EXPECT_EQ(data.GetFreeWeaponCount({0, 7, 1}), 1u);
    EXPECT_EQ(data.GetFreeWeaponCount({0, 9, 0}), 0u);
    // Without the AI list the crew still has its 11 records, only with empty names, so code that
    // indexes the crew keeps working.
    ASSERT_NE(data.GetCrew(10), nullptr);
    EXPECT_STREQ(data.GetCrew(10)->Name, "");
    EXPECT_TRUE(data.Load(1));
    EXPECT_EQ(FreeUnit(data, 0), 2u);
    EXPECT_EQ(FreeUnit(data, 1), 4u);
}

// The child's save hits a file-size limit part-way through; the signal that raises kills it
// there, as a crash or a power cut would.
void KillOnFileSizeLimit(int) {
    // SIGKILL cannot be caught, so no destructor, buffer flush or removal of a temporary file runs
    // after it.
    std::raise(SIGKILL);
}

TEST_F(PlayerDataTest, ASaveInterruptedByKillingTheProcessKeepsThePreviousFile) {
    CPlayerData data(".");
    ASSERT_TRUE(data.Save(4));
    const std::string previous = ReadFile("SaveData01.dat");
    ASSERT_TRUE(data.Load(1));
    // The child must be saving something other than what the file holds; with equal bytes, an
    // overwritten file could pass for an untouched one.
    ASSERT_NE(Image(data), previous);

    // The size limit and the signal handler are set in the child only, so the test process can go
    // on writing files.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A save is well over 100 bytes. The write fills the file up to the limit, and the next
        // attempt to go beyond it raises SIGXFSZ.
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, KillOnFileSizeLimit);
        data.Save(4);
        // Reached only if the save was not killed. _exit keeps the child from running the rest of
        // the test program, and its normal exit then fails the WIFSIGNALED check.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    size_t partial = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp_.Path())) {
        // The new save is written under the final name plus a dot and a suffix. The dot in the
        // prefix keeps the finished SaveData01.dat out of the search.
        if (entry.path().filename().string().starts_with("SaveData01.dat.")) {
            partial = entry.file_size();
        }
    }
    EXPECT_EQ(partial, 100u) << "the process died in the middle of writing the new save";
    EXPECT_EQ(ReadFile("SaveData01.dat"), previous);
    // The partial file is still in the folder here, and must not keep the previous save from
    // loading.
    CPlayerData reader(".");
    ASSERT_TRUE(reader.Load(4));
    EXPECT_EQ(Image(reader), previous);
}

}  // namespace

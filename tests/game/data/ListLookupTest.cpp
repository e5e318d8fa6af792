// Lookups by section and index, by unit and weapon keys, by type code, and their results
// outside the lists; the sample lists hold what a new game and a first battle need.
#include "tests/game/data/ListTestSupport.h"

namespace {

// The ASSERT inside ends only this function, so a test goes on after a failed load and must itself
// guard what it dereferences. ASSERT_TRUE also needs the function to return void.
template <class List>
void LoadSample(const CListFolder& folder, const char* name, List& list) {
    ASSERT_TRUE(list.Load(folder.WriteText("list.txt", SampleListText(name)).c_str()));
}

TEST(ListLookup, SectionAndIndex) {
    CListFolder folder;
    CBulletData bullets;
    LoadSample(folder, kBullet, bullets);
    const int count = bullets.GetCount(1);
    ASSERT_GT(count, 0);
    EXPECT_NE(bullets.GetData({1, 0}), nullptr);
    EXPECT_NE(bullets.GetData({1, count - 1}), nullptr);
    // The index equal to the count is the first one outside, since valid indexes run from 0 to
    // count - 1.
    EXPECT_EQ(bullets.GetData({1, count}), nullptr);
    EXPECT_EQ(bullets.GetData({1, -1}), nullptr);
    EXPECT_EQ(bullets.GetData({-1, 0}), nullptr);
    EXPECT_EQ(bullets.GetData({6, 0}), nullptr);
    // A section outside 0 to 5 counts as empty, so a loop over its records does nothing.
    EXPECT_EQ(bullets.GetCount(6), 0);
    EXPECT_EQ(bullets.GetCount(-1), 0);

    // A list that nothing was loaded into has state -1 and answers a lookup with null.
    CBulletData empty;
    EXPECT_EQ(empty.GetLoadState(), -1);
    EXPECT_EQ(empty.GetData({0, 0}), nullptr);

    CEffectData effects;
    LoadSample(folder, kEffect, effects);
    EXPECT_EQ(effects.GetCount(6), 0);
    EXPECT_EQ(effects.GetData({6, 0}), nullptr);
    EXPECT_NE(effects.GetData({3, 2}), nullptr);

    CSmokeData smoke;
    LoadSample(folder, kSmoke, smoke);
    EXPECT_NE(smoke.GetData({0, 0}), nullptr);
    EXPECT_EQ(smoke.GetData({1, 0}), nullptr);
}

TEST(ListLookup, UnitKeys) {
    CListFolder folder;
    CUnitData units;
    LoadSample(folder, kUnit, units);
    EXPECT_EQ(units.GetCount(0, 0), 5);  // the player's machines
    EXPECT_GT(units.GetCount(1, 0), 0);  // enemy power loaders
    EXPECT_GT(units.GetCount(1, 1), 0);  // and a tank
    EXPECT_EQ(units.GetCount(0, 1), 0);
    EXPECT_EQ(units.GetCount(3, 0), 0);
    EXPECT_EQ(units.GetCount(0, 25), 0);
    EXPECT_EQ(units.GetCount(-1, 0), 0);
    // Keys are country, type and entry, each counted from 0, so the last of the five machines is
    // entry 4.
    const UnitKey last{0, 0, 4};
    ASSERT_NE(units.GetData(&last), nullptr);
    EXPECT_EQ(Utf8(units.GetData(&last)->Name), "ファントム");
    // Each key puts a single part out of range and keeps the other two valid, so a check missing
    // for one part cannot be hidden by another. Entry 5 is one past the last of five.
    for (const UnitKey key : {UnitKey{0, 0, 5}, UnitKey{0, 0, -1}, UnitKey{3, 0, 0}, UnitKey{0, 25, 0}, UnitKey{-1, 0, 0}}) {
        EXPECT_EQ(units.GetData(&key), nullptr) << key.Country << " " << key.Type << " " << key.Reg;
    }
    EXPECT_EQ(units.GetData(nullptr), nullptr);

    const UnitKey tank{1, 1, 0};
    ASSERT_NE(units.GetData(&tank), nullptr);
    // Slot 6 of this tank is fixed to type 16. WeaponKeysAndTypeCodes expects country 1 to have a
    // weapon of that type, so the two sample lists must be changed together.
    EXPECT_EQ(units.GetData(&tank)->SlotModes[6], kSlotFixed);
    EXPECT_EQ(units.GetData(&tank)->Slots[6].Type, 16);
}

TEST(ListLookup, WeaponKeysAndTypeCodes) {
    CListFolder folder;
    CWeaponData weapons;
    LoadSample(folder, kWeapon, weapons);
    // What a new game hands out: type 0 entry 0, type 7 entries 0-4, type 9 entries 0-2, and
    // types 2, 4, 6 and 10 for the second set-up.
    for (const WeaponKey key : {WeaponKey{0, 0, 0}, WeaponKey{0, 7, 4}, WeaponKey{0, 9, 2}, WeaponKey{0, 2, 0},
                                WeaponKey{0, 4, 0}, WeaponKey{0, 6, 2}, WeaponKey{0, 10, 0}}) {
        EXPECT_NE(weapons.GetData(key), nullptr) << key.Type << " " << key.Reg;
    }
    // FindType tells apart two cases that GetCount reports alike as 0. A type that exists without
    // entries, such as 16 of country 2, gives a value whose Count is 0; a type code or country
    // outside the list, such as 24, -1 or country 3, gives no value.
    ASSERT_TRUE(weapons.FindType(0, 7).has_value());
    EXPECT_EQ(weapons.FindType(0, 7)->Count, 5);
    EXPECT_EQ(weapons.FindType(2, 16)->Count, 0);
    EXPECT_FALSE(weapons.FindType(0, 24).has_value());
    EXPECT_FALSE(weapons.FindType(0, -1).has_value());
    EXPECT_FALSE(weapons.FindType(3, 0).has_value());
    EXPECT_EQ(weapons.GetCount(0, 7), 5);
    EXPECT_EQ(weapons.GetCount(0, 24), 0);
    EXPECT_EQ(weapons.GetCount(3, 0), 0);
    for (const WeaponKey key : {WeaponKey{0, 7, 5}, WeaponKey{0, 7, -1}, WeaponKey{3, 0, 0}, WeaponKey{0, -1, -1},
                                WeaponKey{0, 24, 0}}) {
        EXPECT_EQ(weapons.GetData(key), nullptr) << key.Country << " " << key.Type << " " << key.Reg;
    }
    // Every weapon of country 0 fits the player's five machines.
    ASSERT_EQ(weapons.GetData(WeaponKey{0, 0, 0})->Units.size(), 5u);
    // The size check before this ends the test when there are not exactly five units, so index 4
    // can be read. It names the same last machine that UnitKeys looks up.
    EXPECT_EQ(weapons.GetData(WeaponKey{0, 0, 0})->Units[4].Reg, 4);
    EXPECT_NE(weapons.GetData(WeaponKey{1, 16, 0}), nullptr);
}

TEST(ListLookup, CrewsMissionsSoundsAndMusic) {
    CListFolder folder;
    CAiData crews;
    LoadSample(folder, kAi, crews);
    EXPECT_EQ(crews.GetCount(0), 11);
    EXPECT_NE(crews.GetData({0, 10}), nullptr);
    EXPECT_EQ(crews.GetData({1, crews.GetCount(1)}), nullptr);

    CMissionList missions;
    LoadSample(folder, kMission, missions);
    EXPECT_EQ(missions.GetCount(0), 11);
    ASSERT_NE(missions.GetData({0, 10}), nullptr);  // a new game's progress is 10: the first mission
    EXPECT_EQ(Utf8(missions.GetData({0, 10})->MissionFile), "Mission00.dat");
    // Eleven missions give indexes 0 to 10, so the one a new game starts at is also the last of
    // its section.
    EXPECT_EQ(missions.GetData({0, 11}), nullptr);
    EXPECT_GT(missions.GetCount(1), 0);
    EXPECT_GT(missions.GetCount(2), 0);

    CSoundData sounds;
    LoadSample(folder, kSound, sounds);
    // The common record belongs to no section and is reached through its own accessor instead of a
    // key.
    EXPECT_EQ(sounds.GetCommon()->EffectVolume, 1.0f);
    EXPECT_EQ(sounds.GetCount(0), 4);  // open, hover, decide, cancel
    EXPECT_EQ(Utf8(sounds.GetData({0, 0})->FileName), "Menu_Open.wav");
    EXPECT_EQ(sounds.GetData({9, 0}), nullptr);

    CBgmData music;
    LoadSample(folder, kBgm, music);
    EXPECT_GE(music.GetCount(0), 2);  // title and briefing tracks
    ASSERT_NE(music.GetData({1, 0}), nullptr);
    EXPECT_EQ(Utf8(music.GetData({1, 0})->FileName), "Mission_A.ogg");
}

}  // namespace

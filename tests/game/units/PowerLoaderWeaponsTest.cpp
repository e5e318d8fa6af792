// The power loader's weapons, sensors, damage and crew: slot rules, spare magazines, the
// next-weapon walk, selection and firing, lamps, the scan, armour and the crew's factors (the
// sniping skill on what the rifle's rounds deal too).
#include <gtest/gtest.h>

#include <cmath>

#include "game/battle/SquadMember.h"
#include "game/weapons/RifleBullet.h"
#include "tests/game/weapons/IdleBullet.h"
#include "tests/game/units/LoaderTestSupport.h"

using namespace loader_test;

namespace {


class LoaderWeaponsTest : public LoaderFixture {};

// NextWeapon walks upward from the slot after the current one, ends at slot 5 and does not wrap.
// From 1 it passes the empty slot 2, the type 12 in slot 3 and the type 15 in slot 4, and lands on
// 5. From 5 nothing is left, so it answers -1. Given as the start, -1 begins the walk at slot 0.
TEST_F(LoaderWeaponsTest, NextWeaponSkipsSensorsMagazinesAndEmptySlots) {
    TestLoader& l = MakeLoader(kStart);
    RecordingWeapon rifle(4), magazine(15), probe(11), sensor(12), body(1);
    l.SetWeapon(1, &rifle);
    l.SetWeapon(4, &magazine);
    l.SetWeapon(5, &probe);
    l.SetWeapon(3, &sensor);
    l.SetWeapon(6, &body);  // body slots are never selected
    const struct {
        int32_t from, next;
    } cases[] = {{-1, 1}, {1, 5}, {5, -1}, {0, 1}, {2, 5}};
    for (const auto& c : cases) {
        // The start need not hold a weapon: slots 0 and 2 are empty here, yet the walk goes on
        // from them.
        l.SelectedWeapon = c.from;
        EXPECT_EQ(l.NextWeapon(), c.next) << c.from;
    }
    // SetWeapon does more than fill the slot: it also makes the loader the weapon's owner and
    // gives it the mount frame of that slot.
    EXPECT_EQ(rifle.GetOwner(), &l);
    EXPECT_EQ(rifle.GetMountFrame(), l.GetWeaponFrame(1));
    EXPECT_TRUE(l.HasPassiveSensorFitted());
}

// A spare magazine in a pocket adds a quarter of the fed weapon's magazine.
TEST_F(LoaderWeaponsTest, SpareMagazinesFeedTheirWeapon) {
    const struct {
        const char* name;
        // The magazine's slot and reg choose the fed slot together. With reg 0, slot 4 feeds slot
        // 0 and slot 5 feeds slot 1; with reg 1 or 2, slot 4 feeds slot 2 and slot 5 feeds slot 3.
        // If slot 0 is empty, a reg 0 magazine in slot 4 turns to slot 1, where types 4 and 5 are
        // fed but type 1 is not.
        int32_t magazineSlot, magazineReg;
        int32_t fedSlot, fedType;
        bool withLeftHand;
        int32_t added;
    } cases[] = {
        {"left pocket feeds the left hand", 4, 0, 0, 1, true, 10},
        {"no left hand: a one-handed right weapon gets nothing", 4, 0, 1, 1, false, 0},
        {"no left hand: a sniper rifle is fed", 4, 0, 1, 4, false, 10},
        {"no left hand: a hand cannon is fed", 4, 0, 1, 5, false, 10},
        {"right pocket feeds the right hand", 5, 0, 1, 1, true, 10},
        {"other magazines feed the left shoulder", 4, 1, 2, 6, true, 10},
        {"other magazines feed the right shoulder", 5, 2, 3, 6, true, 10},
        {"a magazine in a body slot does nothing", 6, 0, 0, 1, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestLoader& l = MakeLoader(kStart);
        RecordingWeapon left(1, 0, 40);
        // The quarter is rounded down: 41 / 4 is 10.25, so a fed weapon goes from 41 rounds to 51,
        // above its own magazine size.
        RecordingWeapon fed(c.fedType, 0, 41);  // a quarter of 41 is 10
        fed.SetAmmo(41);
        RecordingWeapon magazine(15, c.magazineReg);
        // When the fed weapon itself goes into slot 0 it is the left hand, so the filler weapon is
        // fitted only for the other slots.
        if (c.withLeftHand && c.fedSlot != 0) l.SetWeapon(0, &left);
        l.SetWeapon(c.fedSlot, &fed);
        // The magazine goes in last, when the weapon it feeds is already in its slot; the cases
        // cover this order only.
        l.SetWeapon(c.magazineSlot, &magazine);
        EXPECT_EQ(fed.GetAmmo(), 41 + c.added);
    }
}

TEST_F(LoaderWeaponsTest, SelectionRaisesPocketsAtOnceAndWaitsForTheUpperLeadIn) {
    TestLoader& l = MakeLoader(kStart);
    RecordingWeapon left(1, 0, 30), pocket(11, 0, 3);
    l.SetWeapon(0, &left);
    l.SetWeapon(4, &pocket);
    Step(Selecting(4));
    EXPECT_EQ(l.SelectedWeapon, 4);
    // A pocket weapon has no lead-in to wait for: the frame that selects it also brings its ready
    // value to 4.
    EXPECT_EQ(pocket.GetReady(), 4);
    EXPECT_EQ(left.GetReady(), 0);
    Step(Selecting(0));  // the left hand starts its lead-in
    EXPECT_EQ(l.SelectedWeapon, 0);
    EXPECT_EQ(pocket.GetReady(), 0);
    // SelectedWeapon turned to 0 at once, but the lead-in that this started holds the slot. The
    // request for -1 is repeated each frame and takes effect within the next 15, once the lead-in
    // has run out.
    Step(Selecting(-1));  // during the lead-in the request waits
    EXPECT_EQ(l.SelectedWeapon, 0);
    Steps(Selecting(-1), 15);
    EXPECT_EQ(l.SelectedWeapon, -1);
    EXPECT_EQ(left.GetReady(), 0);
}

// In slot 1, type 5 fires only with CannonReady set and type 4 only with Zoomed set; type 1 there
// needs neither, and nor do the weapons tried in slots 0, 2 and 4.
TEST_F(LoaderWeaponsTest, FireRulesOfTheSelectedSlot) {
    const struct {
        int32_t slot, type;
        bool cannonReady, zoomed;
        int pulls;
    } cases[] = {{0, 1, false, false, 1}, {2, 6, false, false, 1}, {4, 11, false, false, 1}, {1, 1, false, false, 1},
                 {1, 5, false, false, 0}, {1, 5, true, false, 1}, {1, 4, false, false, 0}, {1, 4, false, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " type " << c.type);
        TestLoader& l = MakeLoader(kStart);
        RecordingWeapon weapon(c.type, 0, 10);
        l.SetWeapon(c.slot, &weapon);
        l.SelectedWeapon = c.slot;
        l.UpperLeadIn = 1;  // keeps the selection
        l.CannonReady = c.cannonReady;
        l.Zoomed = c.zoomed;
        ControlBlock fire = Selecting(c.slot, true);
        fire.Forward = 1.0f;  // walking: the poses do not set the flags again before firing
        Step(fire);
        EXPECT_EQ(weapon.pulls, c.pulls);
        Step(Selecting(c.slot, false));
        // The release reaches the weapon even where the pull was refused, and the two frames
        // together give just one.
        EXPECT_EQ(weapon.releases, 1);
    }
}

TEST_F(LoaderWeaponsTest, RadarToggleNeedsARadar) {
    TestLoader& l = MakeLoader(kStart);
    ControlBlock toggle;
    toggle.RadarToggle = 1;
    Step(toggle);
    // With no radar range the request is dropped, not stored: the state is still 0 and the next
    // toggle switches to 1.
    EXPECT_EQ(l.GetRadarState(), 0);
    l.Spec.RadarRange = 500.0f;
    Step(toggle);
    EXPECT_EQ(l.GetRadarState(), 1);
    // The toggle acts in each frame that carries it, with no need for a frame without it in
    // between: two in a row switch on and off again.
    Step(toggle);
    EXPECT_EQ(l.GetRadarState(), 0);
}

TEST_F(LoaderWeaponsTest, LampsForMissilesEnemySensorsAndTheTarget) {
    TestLoader& l = MakeLoader(kStart);
    TestLoader other;
    other.Side = 1;
    CIdleBullet pool(kBulletRifle, nullptr);
    // A missile entry with a pool does not light lamp 2 by itself; AimedAtMe must be set too.
    // Using entry 5 also shows that the empty entries before it do not end the search.
    l.IncomingMissiles[5].Pool = &pool;
    Step(ControlBlock{});
    EXPECT_EQ(l.GetWarnings()[2], 0);
    l.IncomingMissiles[5].AimedAtMe = 1;
    Step(ControlBlock{});
    EXPECT_EQ(l.GetWarnings()[2], 1);

    l.Contacts[3].Unit = &other;
    l.Contacts[3].SeenBy = 1;
    // The 7 is a marker: neither 0 nor 1, it shows whether the lamp was written at all. Without a
    // type 12 weapon the update leaves it alone, and once one is fitted, here in a body slot, the
    // lamp is set or cleared each frame.
    l.Warnings[3] = 7;
    Step(ControlBlock{});
    EXPECT_EQ(l.GetWarnings()[3], 7);  // no passive sensor: not touched
    RecordingWeapon sensor(12);
    l.SetWeapon(6, &sensor);
    Step(ControlBlock{});
    EXPECT_EQ(l.GetWarnings()[3], 1);
    other.Side = 0;
    Step(ControlBlock{});
    EXPECT_EQ(l.GetWarnings()[3], 0);
}

// A scan gains 1 a frame while the loader stands still and the contact's distance is at least 0
// and below 35: 34.9 takes 10 to 11, while 35.0 and -1 leave it at 10. Moving only pauses the
// scan, but a target unknown to the squad is dropped.
TEST_F(LoaderWeaponsTest, StandingNearTheTargetScansIt) {
    const struct {
        float distance;
        bool known, moving;
        int32_t progress;
        bool keepsTarget;
    } cases[] = {{34.9f, true, false, 11, true}, {35.0f, true, false, 10, true}, {-1.0f, true, false, 10, true},
                 {10.0f, true, true, 10, true},   {10.0f, false, false, 10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        TestLoader& l = MakeLoader(kStart);
        TestLoader other;
        l.Contacts[2].Unit = &other;
        // The scan reads the distance stored in the contact, not the gap between the two units, so
        // the cases can set it directly.
        l.Contacts[2].Distance = c.distance;
        l.Contacts[2].KnownToSquad = c.known;
        l.Contacts[2].ScanProgress = 10;
        l.SetTarget(&other);
        Step(Axes(c.moving ? 1.0f : 0.0f, 0));
        EXPECT_EQ(l.Contacts[2].ScanProgress, c.progress);
        EXPECT_EQ(l.GetTarget() != nullptr, c.keepsTarget);
    }
    TestLoader& l = MakeLoader(kStart);
    TestLoader other;
    l.Contacts[0].Unit = &other;
    l.Contacts[0].Distance = 1.0f;
    l.Contacts[0].KnownToSquad = 1;
    l.Contacts[0].ScanProgress = 999;
    l.SetTarget(&other);
    Steps(ControlBlock{}, 3);
    // Progress stops at 1000: from 999 the first frame reaches it and the other two add nothing.
    EXPECT_EQ(l.Contacts[0].ScanProgress, 1000);
}

// ---- Damage

struct ArmourCase {
    const char* name;
    CVector3 direction;  // from the loader's centre toward the hit, heading 0 (front +z)
    int32_t durability, amount, after;
};

TEST_F(LoaderWeaponsTest, ArmourByHitDirection) {
    const ArmourCase cases[] = {
        {"front (c = 0.9) with armour 40: factor 0.8", {0.43589f, 0, 0.9f}, 100, 20, 84},
        {"rear with armour 60: factor 0.7", {0, 0, -1}, 100, 20, 86},
        {"side with armour 50: 100 - 11.25 truncates to 88", {1, 0, 0}, 100, 15, 88},
        {"c = 0.707 is still the side", {0.7072f, 0, 0.707f}, 100, 15, 88},
        {"height does not count", {0, 50, 1}, 100, 20, 84},
    };
    for (const ArmourCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestLoader& l = MakeLoader(kStart);
        l.Spec.Armour[0] = 40;
        l.Spec.Armour[1] = 60;
        l.Spec.Armour[2] = 50;
        l.Spec.Armour[3] = 100;
        l.SetDurability(c.durability);
        CVector3 centre;
        l.GetModel()->GetCenter(&centre);
        // The side hit is judged from the model's centre, so the point is built from there and not
        // from the loader's position at its feet.
        const CVector3 point(centre.x + c.direction.x, centre.y + c.direction.y, centre.z + c.direction.z);
        EXPECT_TRUE(l.Damage(c.amount, &point, nullptr));
        EXPECT_EQ(l.GetDurability(), c.after);
    }
}

// The factor (100 - armour) x 0.005 + 0.5 holds for every armour a list can give: past 100 a hit
// takes less, below 0 more; far beyond 100 the factor turns negative and the hit adds durability,
// far below 0 it destroys, and at the ends of the i32 range no step of it leaves that range.
TEST_F(LoaderWeaponsTest, ArmourAtTheEndsOfItsRange) {
    enum Left { kExactly, kMoreThanBefore, kNone };
    const struct {
        int32_t armour;
        // At 150 the factor is 0.25, so 997.5 truncates to 997. At INT32_MAX it is about -10.7
        // million, and a hit of 10 adds some 107 million. For INT32_MIN + 101, 100 - armour is
        // exactly INT32_MAX; one lower no longer fits an i32.
        Left left;
        int32_t after;  // durability 1000, a front hit of 10
    } cases[] = {{0, kExactly, 990},          {100, kExactly, 995},     {40, kExactly, 992},
                 {150, kExactly, 997},        {-100, kExactly, 985},    {INT32_MAX, kMoreThanBefore, 0},
                 {INT32_MIN + 101, kNone, 0}, {INT32_MIN + 100, kNone, 0}, {INT32_MIN, kNone, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.armour);
        TestLoader& l = MakeLoader(kStart);
        l.Spec.MaxDurability = 1000;
        l.Spec.Armour[0] = c.armour;
        l.SetDurability(1000);
        CVector3 centre;
        l.GetModel()->GetCenter(&centre);
        const CVector3 front(centre.x, centre.y, centre.z + 1.0f);
        l.Damage(10, &front, nullptr);
        if (c.left == kExactly) { EXPECT_EQ(l.GetDurability(), c.after); }
        if (c.left == kMoreThanBefore) { EXPECT_GT(l.GetDurability(), 100000000); }
        EXPECT_EQ(l.IsAlive(), c.left != kNone);
        // A destroying hit leaves exactly 0, never a negative durability, however large the
        // damage.
        EXPECT_EQ(l.GetDurability() == 0, c.left == kNone);
    }
}

TEST_F(LoaderWeaponsTest, ADestroyingHitCreditsTheAttackerOnce) {
    TestLoader& l = MakeLoader(kStart);
    TestLoader attacker;
    CSquadMember member(nullptr, nullptr, 0, 1);
    attacker.Member = &member;
    RecordingWeapon gun(1);
    gun.SetOwner(&attacker);
    // The attacker is found through the pool: its weapon, that weapon's owner, and the owner's
    // member, who gets the kill. Contact 9 is marked because its unit is that same owner.
    CIdleBullet pool(kBulletRifle, nullptr, &gun);
    l.Contacts[9].Unit = &attacker;
    l.SetDurability(10);
    const CVector3 side(1000.0f, 0.0f, 500.0f);
    l.Damage(11, &side, &pool);
    EXPECT_EQ(l.GetDurability(), 0);
    EXPECT_EQ(l.GetLifeRatio(), 0.0f);
    EXPECT_FALSE(l.IsAlive());
    EXPECT_EQ(member.GetKills(), 1);
    EXPECT_EQ(l.Contacts[9].AttackedBy, 1);
    EXPECT_EQ(l.GetWarnings()[6], 1);
    // The loader is already destroyed, so this hit must not count a second kill.
    l.Damage(50, &side, &pool);
    EXPECT_EQ(member.GetKills(), 1);
    // The attacker is declared before the member and so outlives it; the pointer is cleared while
    // the member still exists.
    attacker.Member = nullptr;
}

// Damage sets the lamp itself, with no Step in between. The limit is strict: 300 of 1000 is not
// yet low, 290 is.
TEST_F(LoaderWeaponsTest, TheLowLifeLampComesWithTheHit) {
    TestLoader& l = MakeLoader(kStart);
    l.SetDurability(310);
    const CVector3 side(1000.0f, 0.0f, 500.0f);
    l.Damage(10, &side, nullptr);
    EXPECT_EQ(l.GetDurability(), 300);
    EXPECT_EQ(l.GetWarnings()[4], 0);
    l.Damage(10, &side, nullptr);
    EXPECT_EQ(l.GetWarnings()[4], 1);
    EXPECT_EQ(l.GetWarnings()[6], 0);  // no attacker
}

// ---- Crew

TEST_F(LoaderWeaponsTest, CrewFactorsScaleSpeedsPowerDurabilityAndSensors) {
    const struct {
        float factor;
        float load;  // weight in slots 0-5
        float speedScale;
        int32_t durability, power;
        float radar;
    } cases[] = {
        {1.2f, 5000.0f, 1.2f * 0.85f, 1200, 120, 600.0f},
        {1.0f, 5000.0f, 0.85f, 1000, 100, 500.0f},
        {1.0f, 20000.0f, 0.7f, 1000, 100, 500.0f},  // a load above 10000 counts as 10000
        {0.8f, 0.0f, 0.8f, 800, 80, 400.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        TestLoader& l = MakeLoader(kStart, 0.3f, 0.1f);
        l.Spec.RadarRange = 500.0f;
        l.Spec.SensorRange = 250.0f;
        l.SetDurability(400);
        RecordingWeapon rifle(4, 0, 10, c.load / 2);
        RecordingWeapon pocket(11, 0, 10, c.load / 2);
        RecordingWeapon body(1, 0, 10, 5000.0f);  // body slots carry no load
        l.SetWeapon(1, &rifle);
        l.SetWeapon(5, &pocket);
        l.SetWeapon(7, &body);
        // Entries 1 and 2 stay at 1.5 in every case, so a figure checked below that used either of
        // them would come out wrong.
        const float factors[kCrewSkills] = {c.factor, 1.5f, 1.5f, c.factor, c.factor, c.factor};
        EXPECT_TRUE(l.ApplyCrewSkill(factors));
        EXPECT_NEAR(l.GetWalkSpeed(), 0.3f * c.speedScale, 1e-6);
        EXPECT_NEAR(l.GetBackSpeed(), 0.1f * c.speedScale, 1e-6);
        EXPECT_EQ(l.GetParam()->MaxDurability, c.durability);
        EXPECT_EQ(l.GetDurability(), c.durability);  // full strength
        EXPECT_EQ(l.GetLifeRatio(), 0.4f);            // left as it was
        EXPECT_EQ(rifle.GetData().AttackPower, c.power);
        EXPECT_FLOAT_EQ(l.GetParam()->RadarRange, c.radar);
        EXPECT_FLOAT_EQ(l.GetParam()->SensorRange, c.radar / 2);
    }
}

// The sniping skill scales what the rifle's rounds deal, not only the rifle's figure.
TEST_F(LoaderWeaponsTest, TheSnipingSkillScalesWhatTheRifleDeals) {
    const struct {
        int32_t weaponType;
        float factor;
        int32_t dealt;
    } cases[] = {{4, 1.2f, 120}, {4, 0.8f, 80}, {4, 1.0f, 100}, {0, 1.2f, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.weaponType << ", factor " << c.factor);
        TestLoader& l = MakeLoader(kStart);
        RecordingWeapon rifle(c.weaponType, 0, 10);
        auto* pool = new CRifleBullet(nullptr);
        BulletSetup setup;
        setup.EntryCount = 1;
        // The pool takes its damage from the rifle before the skill is applied, so ApplyCrewSkill
        // has to change both figures. With factor 1.2 both go from 100 to 120 for type 4, while
        // type 0 keeps 100.
        setup.Damage = rifle.GetData().AttackPower;
        setup.Weapon = &rifle;
        pool->Configure(setup, nullptr);
        rifle.SetBulletPool(pool);
        l.SetWeapon(1, &rifle);
        const float factors[kCrewSkills] = {1, 1, 1, c.factor, 1, 1};
        l.ApplyCrewSkill(factors);
        EXPECT_EQ(rifle.GetData().AttackPower, c.dealt);
        EXPECT_EQ(pool->GetDamage(), c.dealt);
        // The rifle ends with this pass of the loop but the fixture's loader does not, so the slot
        // is emptied first.
        l.SetWeapon(1, nullptr);
    }
}

}  // namespace

// One hit check of the bullet manager with power loaders on the world's unit list: the units
// take their turns in list order, a round whose step ends inside a machine strikes where its
// pool says (a rifle from where it was, a shell at its centre, a grenade bursts where it is) and
// on the armour facing that point, a wreck of the same turn takes the next round, and a round
// whose step runs right through a machine hits it where it met its box. A machine that a blast
// destroyed earlier in the check stops no round, and is given no new incoming-missile records.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/game/weapons/HitCheckSupport.h"

using namespace projectile_test;

namespace {

constexpr int32_t kBlast = 40;

// A loader that keeps the points it was struck at.
class StruckLoader : public loader_test::TestLoader {
public:
    bool Damage(int32_t amount, const CVector3* point, CBullet* source) override {
        points.push_back(*point);
        return TestLoader::Damage(amount, point, source);
    }
    std::vector<CVector3> points;
};

class HitCheckTest : public HitCheckFixture<StruckLoader> {
protected:
    void TearDown() override {
        for (CBullet* pool : pools) pool->Release();
        HitCheckFixture::TearDown();
    }

    // A one-entry pool, last on the manager's list, fired from the point along dir and flown
    // one step.
    CBullet& FireOne(int32_t type, int32_t damage, float speed, const CVector3& from, const CVector3& dir) {
        CBullet* pool = Pool(type, damage, speed);
        EXPECT_NE(pool, nullptr);
        pools.push_back(pool);
        Aim(muzzle, from, dir);
        EXPECT_TRUE(pool->Fire(&muzzle, nullptr));
        pool->Update();
        return *pool;
    }
    static bool Flying(const CBullet& pool) { return pool.GetEntry(0)->State == kProjectileFlying; }
    void Check() { world->GetBulletMgr()->CheckHits(); }

    std::vector<CBullet*> pools;
};

CVector3 Plus(const CVector3& v, float dx, float dy, float dz) { return CVector3(v.x + dx, v.y + dy, v.z + dz); }

// `first` is struck by a grenade whose blast lies 11.49 from `second` (durability 25), while a
// rifle pool earlier on the manager's list has a round ending inside `second`. The blast comes
// in the first unit's turn and destroys `second` before its own turn, so the round flies on.
TEST_F(HitCheckTest, UnitsTakeTheirTurnsInListOrderWithEveryPool) {
    StruckLoader& first = Stand(CVector3(300, 0, 300), 1000000);
    const CVector3 firstCentre = Centre(first);
    StruckLoader& second = Stand(CVector3(firstCentre.x + 11.49f, firstCentre.y, firstCentre.z), 25);
    const CVector3 secondCentre = Centre(second);
    CBullet& rifle = FireOne(kBulletRifle, 30, 7.0f, Plus(secondCentre, 0, 0, -7), CVector3(0, 0, 1));
    CBullet& grenade = FireOne(kBulletGrenade, kBlast, 8.0f, Plus(firstCentre, 0, 0, -8), CVector3(0, 0, 1));
    const CVector3 burst = EntryCentre(grenade, 0);
    ASSERT_NEAR((second.GetPosition() - burst).Length(), 11.49f, 0.02f);

    Check();
    EXPECT_EQ(first.GetDurability(), 1000000 - kBlast);
    EXPECT_EQ(second.GetDurability(), 0);
    EXPECT_EQ(second.points.size(), 1u) << "only the blast reached it";
    EXPECT_FALSE(second.IsAlive());
    EXPECT_TRUE(Flying(rifle)) << "the round ending inside the wreck flies on";
}

// Rounds stepping 7 units from 7 before the centre of a machine 3.63 deep (box centre z 299.635):
// the rifle strikes from where it was, the shell at its centre. The same rifle round stepping
// over the whole machine at 25 units strikes where it met the box's near face.
TEST_F(HitCheckTest, ARoundEndingInsideStrikesWhereItsPoolSaysAndOnePassingThroughWhereItMetTheBox) {
    StruckLoader& target = Stand(CVector3(300, 0, 300), 1000);
    const CVector3 centre = Centre(target);
    ASSERT_NEAR(centre.z, 299.635f, 1e-3f);
    const struct {
        const char* name;
        int32_t type;
        float speed, start;  // start: z before the centre
        float struck;        // z of the point struck
    } cases[] = {
        {"rifle, ending at the centre", kBulletRifle, 7.0f, 7.0f, 292.635f},
        {"shell, ending at the centre", kBulletCannon, 7.0f, 7.0f, 299.635f},
        {"rifle, passing through", kBulletRifle, 25.0f, 12.5f, 297.820f},
        {"shell, passing through", kBulletCannon, 25.0f, 12.5f, 297.820f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        target.points.clear();
        CBullet& pool = FireOne(c.type, 10, c.speed, Plus(centre, 0, 0, -c.start), CVector3(0, 0, 1));
        Check();
        EXPECT_FALSE(Flying(pool));
        ASSERT_EQ(target.points.size(), 1u);
        EXPECT_NEAR(target.points[0].z, c.struck, 2e-3f);
        EXPECT_NEAR(target.points[0].x, centre.x, 1e-3f);
    }
}

// A grenade whose step ends inside a machine bursts where it is: a loader 14.9 beyond that point
// takes the whole blast, though the point where the grenade met the box lies farther than 15.
TEST_F(HitCheckTest, AGrenadeEndingInsideAMachineBurstsWhereItIs) {
    StruckLoader& struck = Stand(CVector3(300, 0, 300), 1000);
    const CVector3 centre = Centre(struck);
    CBullet& grenade = FireOne(kBulletGrenade, kBlast, 8.0f, Plus(centre, 0, 0, -8), CVector3(0, 0, 1));
    const CVector3 burst = EntryCentre(grenade, 0);
    StruckLoader& beyond = Stand(Plus(burst, 0, 0, 14.9f), 1000);
    Check();
    EXPECT_EQ(struck.GetDurability(), 1000 - kBlast);
    EXPECT_EQ(beyond.GetDurability(), 1000 - kBlast);
    ASSERT_EQ(beyond.points.size(), 1u);
    EXPECT_NEAR(beyond.points[0].z, burst.z, 1e-4f);
}

// A shell from ahead of a loader (front armour 100, rear 0) whose step ends half a unit past the
// loader's centre strikes behind the centre, on the rear armour; one ending half a unit short of
// it strikes the front.
TEST_F(HitCheckTest, TheArmourStruckFacesThePointTheShellStrikes) {
    StruckLoader& target = Stand(CVector3(300, 0, 300), 1000);
    target.Spec.Armour[0] = 100;
    target.Spec.Armour[1] = 0;
    const CVector3 centre = Centre(target);
    const struct {
        const char* name;
        float end;  // z of the step's end from the centre, the shell flying toward -z
        int32_t loss;
    } cases[] = {
        {"half a unit past the centre: rear", -0.5f, 100},
        {"half a unit short of the centre: front", 0.5f, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        target.SetDurability(1000);
        FireOne(kBulletCannon, 100, 7.0f, Plus(centre, 0, 0, c.end + 7.0f), CVector3(0, 0, -1));
        Check();
        EXPECT_EQ(target.GetDurability(), 1000 - c.loss);
    }
}

// Rounds of two guns end inside one machine in the same check and the first destroys it: its
// life was looked at once, as its turn began, so the wreck takes the second round too. A round
// of the next check flies on past the wreck.
TEST_F(HitCheckTest, AWreckOfTheSameTurnTakesTheNextRound) {
    StruckLoader& target = Stand(CVector3(300, 0, 300), 25);
    const CVector3 centre = Centre(target);
    CBullet& firstGun = FireOne(kBulletRifle, 30, 7.0f, Plus(centre, 0, 0, -7), CVector3(0, 0, 1));
    CBullet& secondGun = FireOne(kBulletCannon, 30, 7.0f, Plus(centre, 0, 0, 7), CVector3(0, 0, -1));
    Check();
    EXPECT_EQ(target.GetDurability(), 0);
    EXPECT_FALSE(target.IsAlive());
    EXPECT_FALSE(Flying(firstGun));
    EXPECT_FALSE(Flying(secondGun)) << "the wreck took it";
    EXPECT_EQ(target.points.size(), 2u);

    CBullet& later = FireOne(kBulletRifle, 30, 7.0f, Plus(centre, 0, 0, -7), CVector3(0, 0, 1));
    Check();
    EXPECT_TRUE(Flying(later));
}

constexpr int32_t kRoundDamage = 25;

// One hit check in which a grenade's blast destroys a machine before a later pool's round
// reaches it: the wreck stops nothing, the round flies on to the machine behind it.
class BlastThenRoundTest : public HitCheckFixture<loader_test::TestLoader> {
protected:
    static bool RecordsName(const CUnit& unit, const CBullet* pool) {
        const IncomingMissile* records = const_cast<CUnit&>(unit).GetIncomingMissiles();
        for (int i = 0; i < kIncomingMissiles; ++i) {
            if (records[i].Pool == pool) return true;
        }
        return false;
    }
};

TEST_F(BlastThenRoundTest, ARoundPassesAMachineAnEarlierBlastDestroyedInTheSameCheck) {
    // The grenade strikes `struck`; its blast reaches `wreck`, 10 units east, and destroys it.
    // The rifle round's step runs north through the wreck and on into `behind`.
    loader_test::TestLoader& struck = Stand(CVector3(300, 0, 300), 1000000);
    loader_test::TestLoader& wreck = Stand(CVector3(310, 0, 300), 50);
    loader_test::TestLoader& behind = Stand(CVector3(310, 0, 325), 1000);

    CBullet* grenade = Pool(kBulletGrenade, 500, 10.0f);  // first on the manager's list
    CBullet* rifle = Pool(kBulletRifle, kRoundDamage, 60.0f);
    CBullet* missile = Pool(kBulletMissile, 100, 1.0f);
    ASSERT_NE(grenade, nullptr);
    ASSERT_NE(rifle, nullptr);
    ASSERT_NE(missile, nullptr);

    const CVector3 struckCentre = Centre(struck);
    Aim(muzzle, CVector3(struckCentre.x, struckCentre.y, struckCentre.z - 8.0f), CVector3(0, 0, 1));
    ASSERT_TRUE(grenade->Fire(&muzzle, nullptr));
    const CVector3 wreckCentre = Centre(wreck);
    Aim(muzzle, CVector3(wreckCentre.x, wreckCentre.y, 270.0f), CVector3(0, 0, 1));
    ASSERT_TRUE(rifle->Fire(&muzzle, nullptr));
    // A missile flying west, beside the machines: every live one records it.
    Aim(muzzle, CVector3(340.0f, wreckCentre.y, 312.0f), CVector3(-1, 0, 0));
    ASSERT_TRUE(missile->Fire(&muzzle, nullptr));
    for (CBullet* pool : {grenade, rifle, missile}) pool->Update();  // the rifle's step: z 270 to 330

    world->GetBulletMgr()->CheckHits();
    EXPECT_LT(struck.GetDurability(), 1000000) << "the grenade struck";
    EXPECT_EQ(wreck.GetDurability(), 0);
    EXPECT_FALSE(wreck.IsAlive()) << "the blast destroyed it";
    EXPECT_EQ(rifle->GetActiveCount(), 0) << "the round hit something";
    EXPECT_EQ(behind.GetDurability(), 1000 - kRoundDamage) << "the round passed the wreck";
    EXPECT_FALSE(RecordsName(wreck, missile)) << "a wreck is given no new incoming-missile record";
    EXPECT_TRUE(RecordsName(behind, missile));
    EXPECT_TRUE(RecordsName(struck, missile));

    // Without the blast, the same round stops at the first machine along its step.
    wreck.SetDurability(50);
    wreck.SetAlive(true);
    behind.SetDurability(1000);
    Aim(muzzle, CVector3(wreckCentre.x, wreckCentre.y, 270.0f), CVector3(0, 0, 1));
    ASSERT_TRUE(rifle->Fire(&muzzle, nullptr));
    rifle->Update();
    world->GetBulletMgr()->CheckHits();
    EXPECT_EQ(wreck.GetDurability(), 50 - kRoundDamage);
    EXPECT_EQ(behind.GetDurability(), 1000);

    for (CBullet* pool : {grenade, rifle, missile}) pool->Release();
}

}  // namespace

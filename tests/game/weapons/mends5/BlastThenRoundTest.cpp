// One hit check of the bullet manager in which a grenade's blast destroys a machine before a
// later pool's round reaches it: the wreck stops nothing, the round flies on to the machine
// behind it, and the wreck is given no new incoming-missile records.
#include <gtest/gtest.h>

#include "tests/game/weapons/HitCheckSupport.h"

using namespace projectile_test;

namespace {

constexpr int32_t kRoundDamage = 25;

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

// What every projectile pool shares: the incoming-missile records a missile pool gives a unit.
#include <gtest/gtest.h>

#include <cmath>

#include "game/units/Unit.h"
#include "tests/game/weapons/IdleBullet.h"
#include "tests/game/weapons/ProjectileTestSupport.h"

using namespace projectile_test;

namespace {

// A missile pool whose entries stand where the test puts them.
class StandingMissiles : public CIdleBullet {
public:
    // The base is built without a weapon; the entry count and the weapon reach the pool through
    // Configure, which must run before the first Place.
    explicit StandingMissiles(int32_t count, CWeapon* weapon) : CIdleBullet(kBulletMissile, nullptr) {
        BulletSetup setup;
        setup.Type = kBulletMissile;
        setup.EntryCount = count;
        setup.Weapon = weapon;
        Configure(setup, nullptr);
    }
    // A negative result from LaunchEntry counts as not placed, so callers can assert on it.
    bool Place(CFrame* frame, CUnit* target) { return LaunchEntry(frame, target) >= 0; }
};

using IncomingTest = ProjectileFixture;

TEST_F(IncomingTest, MissilesFillTheFirstFreeRecordsAndOneAtTheCentreHasNoDirection) {
    loader_test::TestLoader& unit = MakeLoader(CVector3(500, 0, 500));
    // With the sensor range at 0, the radar's 15 alone decides InRange: 10 units is inside, 20 is
    // outside.
    unit.Spec.RadarRange = 15.0f;
    unit.Spec.SensorRange = 0.0f;
    CVector3 c;
    unit.GetModel()->GetCenter(&c);
    // Three launches here and fifteen below (i = 3 to 17) use up the 18 entries exactly.
    StandingMissiles missiles(18, &weapon);
    struct Place {
        CVector3 at;
        bool aimed;
    };
    // The first place is the centre itself, where the offset has length 0 and cannot be
    // normalised.
    const Place places[] = {{c, true}, {CVector3(c.x + 10, c.y, c.z), false}, {CVector3(c.x, c.y, c.z - 20), true}};
    for (const Place& p : places) {
        Aim(muzzle, p.at, CVector3(0, 0, 1));
        ASSERT_TRUE(missiles.Place(&muzzle, p.aimed ? &unit : nullptr));
    }
    unit.IncomingMissiles[0].Pool = &missiles;  // taken: the records fill from the first free one
    missiles.MarkIncoming(&unit);

    // With record 0 taken, places 0, 1 and 2 land in records 1, 2 and 3.
    const IncomingMissile* r = unit.IncomingMissiles;
    EXPECT_EQ(r[1].Pool, &missiles);
    EXPECT_EQ(r[1].Distance, 0.0f);
    EXPECT_EQ(r[1].LocalDir.x, 0.0f);
    EXPECT_EQ(r[1].LocalDir.y, 0.0f);
    EXPECT_EQ(r[1].LocalDir.z, 0.0f);
    EXPECT_EQ(r[1].InRange, 1);
    EXPECT_EQ(r[1].AimedAtMe, 1);
    EXPECT_NEAR(r[2].Distance, 10.0f, 0.01f);
    EXPECT_NEAR(r[2].LocalDir.x, 1.0f, 0.01f) << "the loader faces +z: +x is its right";
    EXPECT_EQ(r[2].InRange, 1);
    EXPECT_EQ(r[2].AimedAtMe, 0);
    EXPECT_NEAR(r[3].LocalDir.z, -1.0f, 0.01f);
    // Being out of range clears only this flag; the missile still gets its record.
    EXPECT_EQ(r[3].InRange, 0) << "20 units: beyond the radar's 15";
    EXPECT_EQ(r[4].Pool, nullptr);

    for (int i = 3; i < 18; ++i) {
        Aim(muzzle, CVector3(c.x, c.y + float(i), c.z), CVector3(0, 0, 1));
        ASSERT_TRUE(missiles.Place(&muzzle, nullptr));
    }
    // Without this reset, records left from the first pass would meet the pool check below by
    // themselves.
    std::fill(std::begin(unit.IncomingMissiles), std::end(unit.IncomingMissiles), IncomingMissile{});
    missiles.MarkIncoming(&unit);
    for (const IncomingMissile& m : unit.IncomingMissiles) {
        EXPECT_EQ(m.Pool, &missiles);
        // The missile at the centre is still in the pool, so a division by its zero distance would
        // show here as NaN.
        EXPECT_TRUE(std::isfinite(m.LocalDir.x) && std::isfinite(m.LocalDir.y) && std::isfinite(m.LocalDir.z));
    }
}

}  // namespace

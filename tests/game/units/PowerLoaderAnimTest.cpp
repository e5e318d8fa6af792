// The power loader's animation machines: lead-ins, the readiness of a raised weapon, the
// two-handed and shoulder poses, the dash ranges, the twists and the destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "game/weapons/Effect.h"
#include "tests/game/units/LoaderTestSupport.h"
#include "tests/game/units/UnitTestSupport.h"

using namespace loader_test;

namespace {


class LoaderAnimTest : public LoaderFixture {
protected:
    float Channel(int32_t c) const { return loader->GetModel()->GetAnimationTime(c); }
};

// Selecting the left-hand weapon while standing: a 10-frame lead-in on both groups to the
// raise range's first frame (380), then the range (upper body at 1.0, legs at 1.5); the weapon
// is being raised until the upper body sits on the range's last frame (400).
TEST_F(LoaderAnimTest, RaisingTheLeftHandWeaponLeadsInThenReportsReadiness) {
    TestLoader& l = MakeLoader(kStart);
    RecordingWeapon gun(1, 0, 30);
    l.SetWeapon(0, &gun);
    const struct {
        int frame;
        uint8_t upperLeadIn, lowerLeadIn;
        float upper, legs;
        int32_t ready;
    } trace[] = {
        {1, 1, 1, 371, 371, 2},   {2, 1, 1, 372, 372, 2},     {10, 1, 1, 380, 380, 2}, {11, 1, 1, 380, 380, 2},
        {12, 0, 0, 381, 381.5f, 2}, {13, 0, 0, 382, 383, 2}, {31, 0, 0, 400, 400, 2}, {32, 0, 0, 400, 400, 4},
        {40, 0, 0, 400, 400, 4},
    };
    int frame = 0;
    for (const auto& row : trace) {
        while (frame < row.frame) {
            Step(Selecting(0));
            ++frame;
        }
        SCOPED_TRACE(frame);
        EXPECT_EQ(l.UpperState, 3);
        EXPECT_EQ(l.LowerState, 3);
        EXPECT_EQ(l.UpperLeadIn, row.upperLeadIn);
        EXPECT_EQ(l.LowerLeadIn, row.lowerLeadIn);
        EXPECT_FLOAT_EQ(Channel(3), row.upper);
        EXPECT_FLOAT_EQ(Channel(6), row.upper);
        EXPECT_FLOAT_EQ(Channel(1), row.legs);
        EXPECT_FLOAT_EQ(Channel(7), row.legs);
        EXPECT_EQ(gun.GetReady(), row.ready);
    }
    // Stowed once when chosen, then raised frame by frame.
    ASSERT_GE(gun.readies.size(), 33u);
    EXPECT_EQ(gun.readies[0], 0);
    EXPECT_EQ(std::count(gun.readies.begin(), gun.readies.end(), 2), 31);
}

TEST_F(LoaderAnimTest, ASniperRifleIsUsableOnceTheLegsTakeTheirPoseAndNotWhileWalking) {
    TestLoader& l = MakeLoader(kStart);
    RecordingWeapon rifle(4, 0, 10);
    l.SetWeapon(1, &rifle);
    Steps(Selecting(1, true), 11);
    EXPECT_FALSE(l.IsZoomed());
    EXPECT_EQ(rifle.pulls, 0);  // fires only while zoomed
    Step(Selecting(1, true));   // the legs start range 9: zoomed, before the upper body's end
    EXPECT_TRUE(l.IsZoomed());
    EXPECT_EQ(l.UpperState, 9);
    EXPECT_EQ(l.LowerState, 4);
    Step(Selecting(1, true));
    EXPECT_EQ(rifle.pulls, 1);
    ControlBlock walk = Selecting(1, true);
    walk.Forward = 1.0f;
    Step(walk);  // fires before the legs' walk clears the zoom
    EXPECT_EQ(rifle.pulls, 2);
    EXPECT_FALSE(l.IsZoomed());
    Steps(walk, 40);
    EXPECT_FALSE(l.IsZoomed());  // walking clears it every frame
    EXPECT_EQ(rifle.pulls, 2);
}

TEST_F(LoaderAnimTest, AShoulderMissileLauncherLeavesItsShoulderChannelAlone) {
    TestLoader& l = MakeLoader(kStart);
    RecordingWeapon launcher(7, 0, 4);
    l.SetWeapon(2, &launcher);
    Steps(Selecting(2), 20);
    EXPECT_EQ(l.UpperState, 7);
    EXPECT_FLOAT_EQ(Channel(3), 449);  // range 10 from 440 at 1.0
    EXPECT_FLOAT_EQ(Channel(4), 449);
    EXPECT_FLOAT_EQ(Channel(6), 449);
    EXPECT_FLOAT_EQ(Channel(5), 0);
    EXPECT_FALSE(loader->GetModel()->IsAnimationPlaying(5));
    // Another shoulder weapon moves its shoulder too.
    TestLoader& other = MakeLoader(kStart);
    RecordingWeapon cannon(6, 0, 4);
    other.SetWeapon(2, &cannon);
    Steps(Selecting(2), 20);
    EXPECT_FLOAT_EQ(Channel(5), 449);
}

TEST_F(LoaderAnimTest, AChangeOfWalkRestartsTheLegsWithANewLeadIn) {
    TestLoader& l = MakeLoader(kStart);
    Steps(Axes(1, 0), 3);
    EXPECT_EQ(l.LowerState, 1);
    EXPECT_EQ(l.LowerLeadIn, 1);
    Step(Axes(-1, 0));
    EXPECT_EQ(l.LowerState, 2);
    EXPECT_EQ(l.LowerLeadIn, 1);
    EXPECT_FLOAT_EQ(Channel(1), 110 - 10 + 1);
    EXPECT_EQ(l.UpperState, 2);
}

TEST_F(LoaderAnimTest, TheDashShowsItsRangesByDirection) {
    // Upper body and legs differ on the diagonals (ranges: upper, legs; first frames below).
    const struct {
        float forward, strafe;
        float upper, legs;
    } cases[] = {{1, 1, 220, 340}, {0, 1, 340, 340}, {-1, 1, 260, 340}, {-1, -1, 260, 300}, {0, -1, 300, 300},
                 {1, -1, 220, 300}, {0, 0, 180, 180}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forward << " " << c.strafe);
        TestLoader& l = MakeLoader(kStart);
        l.DashCooldown = 180;
        Step(Axes(c.forward, c.strafe));
        ControlBlock dash = Axes(0, 1);
        dash.Dash = 1;
        Step(dash);
        EXPECT_EQ(l.UpperState, 13);
        EXPECT_EQ(l.LowerState, 13);
        EXPECT_FLOAT_EQ(Channel(3), c.upper);  // the 1-frame lead-in ends on the range's start
        EXPECT_FLOAT_EQ(Channel(1), c.legs);
        EXPECT_EQ(l.GetUpperTwist(), 0.0f);
        EXPECT_EQ(l.GetLowerTwist(), 0.0f);
    }
}

TEST_F(LoaderAnimTest, TwistsFollowTheWalkingDirection) {
    constexpr float kPi = std::numbers::pi_v<float>;
    TestLoader& l = MakeLoader(kStart);
    Step(Axes(1, 1));
    EXPECT_FLOAT_EQ(l.GetUpperTwist(), -0.16f);
    EXPECT_FLOAT_EQ(l.GetLowerTwist(), 0.16f);
    Steps(Axes(0, 1), 20);  // right: up to a quarter turn
    EXPECT_FLOAT_EQ(l.GetUpperTwist(), -kPi / 2);
    EXPECT_FLOAT_EQ(l.GetLowerTwist(), kPi / 2);
    Step(Axes(1, 1));  // back to the diagonal: clamped in one frame
    EXPECT_FLOAT_EQ(l.GetUpperTwist(), -kPi / 4);
    EXPECT_FLOAT_EQ(l.GetLowerTwist(), kPi / 4);
    Steps(Axes(-1, 0), 20);
    EXPECT_EQ(l.GetUpperTwist(), 0.0f);
    EXPECT_EQ(l.GetLowerTwist(), 0.0f);
    // The legs turn toward the travel and the upper body back: the upper body keeps facing
    // the heading.
    Steps(Axes(0, -1), 20);
    const CMatrix& upper = l.GetUpperBodyFrame()->GetWorldMatrix();
    EXPECT_NEAR(upper.Get(3, 1), 0.0f, 1e-3);
    EXPECT_NEAR(upper.Get(3, 3), 1.0f, 1e-3);
    const CMatrix& legs = l.GetLegFrame()->GetWorldMatrix();
    EXPECT_NEAR(legs.Get(3, 1), -1.0f, 1e-3);
}

TEST_F(LoaderAnimTest, ADestroyedLoaderPlaysItsDeathThenOnlyStepsItsWeaponsAndEffect) {
    TestLoader& l = MakeLoader(kStart);
    RecordingWeapon gun(1, 0, 30);
    l.SetWeapon(0, &gun);
    auto* effect = new unit_test::CountingEffect;
    l.SetKillEffectForTest(effect);
    effect->active = false;
    l.SetDurability(0);
    Step(Selecting(0, true));
    EXPECT_FALSE(l.IsAlive());
    EXPECT_EQ(l.UpperState, 15);
    EXPECT_EQ(l.LowerState, 15);
    EXPECT_GE(gun.releases, 1);
    Steps(Selecting(0, true), 11);
    EXPECT_EQ(effect->starts, 1);  // when the destruction range starts
    EXPECT_EQ(effect->attachedTo, l.GetModel()->GetFirstFrame());
    Steps(Selecting(0, true), 100);
    EXPECT_EQ(effect->starts, 1);
    const int updates = gun.updates;
    const CVector3 at = l.Position;
    l.Position.y = 50.0f;  // no longer falls once the death animation is over
    Steps(Selecting(0, true), 5);
    EXPECT_EQ(gun.updates, updates + 5);
    EXPECT_EQ(l.Position.y, 50.0f);
    EXPECT_EQ(l.Position.x, at.x);
    EXPECT_GT(effect->updates, 100);
}

}  // namespace

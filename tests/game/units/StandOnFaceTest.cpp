// Faces that push a machine and lean back: the machine rides onto the face's plane where the
// plane's height under it lies neither under the ground nor above the face's top (gentle faces are climbed), and
// is only pushed where the plane of a steep face runs far below the face (it would sink into the
// ground), also when the face reaches below the ground. Faces too steep to stand on, however little
// they lean back, only push: the machine neither sinks nor rises against them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/game/units/LeaningWallFixture.h"
#include "tests/game/units/TankFacePass.h"

using namespace loader_test;

namespace {

using LeaningFaceTest = LeaningWallFixture;
using StandOnFaceTest = LeaningWallFixture;

// Faces too steep to stand on only push the loader aside, however little they lean back; it
// neither sinks under the ground nor rises while it presses against them. (Faces that lean back
// further let it ride up: the stand-on-face table.)
TEST_F(LeaningFaceTest, FacesTooSteepToStandOnOnlyPush) {
    int n = 0;
    for (float up : {0.0011f, 0.01f, 0.05f, 0.196f, 0.4f}) {
        SCOPED_TRACE(up);
        const Walk walk = WalkIntoFace(up, "lean" + std::to_string(++n) + ".yxf", 150);
        EXPECT_EQ(walk.lowest, 0.0f);
        EXPECT_EQ(walk.highest, 0.0f);
        const float back = 10.0f * up / std::sqrt(1.0f - up * up);
        EXPECT_LT(walk.furthest, 559.5f + back) << "it never passed the face";
        EXPECT_GT(walk.last, 550.0f) << "it walked up to the face";
    }
}

// A loader walks east into the face for 200 frames: over a face it can climb it rides up and
// down the other side; at a face too steep it stands pressed against it, on the ground.
TEST_F(StandOnFaceTest, ALoaderClimbsGentleFacesAndIsOnlyPushedBySteepOnes) {
    struct FaceCase {
        float up;    // the face normal's height
        float foot;  // the height of the face's lowest edge
        bool climbs;
    };
    const FaceCase cases[] = {
        {0.9f, 0.0f, true},    {0.69f, 0.0f, true}, {0.5f, 0.0f, true},   {0.4f, 0.0f, false},
        {0.2f, 0.0f, false},   {0.05f, 0.0f, false}, {0.4f, -10.0f, false}, {0.2f, -10.0f, false},
    };
    int n = 0;
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "normal height " << c.up << ", foot at " << c.foot);
        const Walk walk = WalkIntoFace(c.up, "face" + std::to_string(++n) + ".yxf", 200, c.foot);
        ExpectClimbedOrStopped(walk, c.up, c.climbs);
    }
}

// A wall facing -x whose top leans back so that its unit normal has height up; the tank's
// half-size sphere (radius 1) reaches 0.3 into it at the height of the tank's centre.
TEST(TankLeaningFacesTest, FacesTooSteepToStandOnPushWithoutLowering) {
    for (float up : {0.0011f, 0.01f, 0.05f, 0.196f, 0.4f, 0.69f}) {
        SCOPED_TRACE(up);
        const float across = std::sqrt(1.0f - up * up);
        const float back = 30.0f * up / across;
        const CVector3 corners[3] = {{0, -10, -10}, {0, -10, 20}, {back, 20, -10}};
        // 0.7 in front of the face's point at height 0.
        const CVector3 centre(back / 3.0f - 0.7f * across, 0.7f * up, 0.0f);
        const TankFacePass pass = PassTankByFace(corners, centre);
        EXPECT_TRUE(pass.stopped);
        EXPECT_NEAR(pass.position.x, centre.x - 0.3f * across, 1e-4f) << "pushed back out of the face";
        EXPECT_EQ(pass.position.y, 0.0f);
        EXPECT_EQ(pass.onGround, 0);
        EXPECT_EQ(pass.verticalSpeed, -0.5f);
    }
}

// A tank (sphere radius 2, the half radius 1 touching faces) stands on the ground at the foot of a
// ramp rising east from x = 0 with normal height `up`; its centre is 2 above its base, 0.4 in front
// of the face. Pushed back by the other 0.6, it rides up onto the ramp's plane where that lies on
// the ramp and above its base; a steep ramp's plane lies under the ground there, and a ramp that
// reaches below the ground (from y = -10) does not sink it either.
TEST(TankStandOnFaceTest, ATankRidesUpGentleFacesAndIsOnlyPushedBySteepOnes) {
    struct FaceCase {
        float up;
        float foot;
        bool stands;
        float height;  // where it stands
    };
    const FaceCase cases[] = {
        {0.9f, 0.0f, true, 1.4289f},  {0.5f, 0.0f, true, 0.3f},      {0.2f, 0.0f, false, 0.0f},
        {0.05f, 0.0f, false, 0.0f},   {0.2f, -10.0f, false, 0.0f}, {0.05f, -30.0f, false, 0.0f},
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "normal height " << c.up << ", foot at " << c.foot);
        const float across = std::sqrt(1.0f - c.up * c.up);
        const float lean = c.up / across;  // x per unit of height
        const CVector3 corners[3] = {{c.foot * lean, c.foot, -10}, {c.foot * lean, c.foot, 20}, {30 * lean, 30, -10}};
        // The face's point at the height the centre touches, and the centre 0.4 in front of it.
        const float touch = 2.0f - 0.4f * c.up;
        const CVector3 centre(touch * lean - 0.4f * across, 2.0f, 0.0f);
        const TankFacePass pass = PassTankByFace(corners, centre);
        EXPECT_TRUE(pass.stopped);
        EXPECT_NEAR(pass.position.x, centre.x - 0.6f * across, 1e-4f) << "pushed back out of the face";
        EXPECT_NEAR(pass.position.y, c.height, 1e-3f);
        EXPECT_EQ(pass.onGround, c.stands ? 1 : 0);
        EXPECT_EQ(pass.verticalSpeed, c.stands ? 0.0f : -0.5f);
    }
}

}  // namespace

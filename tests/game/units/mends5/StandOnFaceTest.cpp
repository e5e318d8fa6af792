// Faces that push a machine and lean back: the machine rides up onto the face's plane where the
// plane's height under it neither lowers it nor lies above the face's top (gentle faces are climbed), and
// is only pushed where the plane of a steep face runs far below the face (it would sink into the
// ground), also when the face reaches below the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/game/units/LeaningWallFixture.h"
#include "tests/game/units/TankFacePass.h"

using namespace loader_test;

namespace {

using StandOnFaceTest = LeaningWallFixture;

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

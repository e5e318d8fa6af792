// Faces that lean back and whose lowest edge stands above the ground (a ramp on a kerb): a
// machine pushed by such a face rides onto its plane as onto any other face, so long as that
// neither sinks it under the ground nor lifts it above the face's highest corner.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/units/VectorOps.h"
#include "tests/game/units/LeaningWallFixture.h"
#include "tests/game/units/TankFacePass.h"

using namespace loader_test;

namespace {

// The rule alone, on a ramp rising east with normal height 0.5 through the origin, whose corners
// span heights 1 to 4 (x of the plane at height y: y * lean), over ground at height 0.
TEST(RidesOntoTest, StandsWhereThePlaneLiesNeitherUnderTheGroundNorPastTheTop) {
    const float up = 0.5f, across = std::sqrt(1.0f - up * up), lean = up / across;
    const CVector3 n(-across, up, 0.0f);
    const float d = 0.0f;
    const CVector3 a(1 * lean, 1, -10), b(1 * lean, 1, 10), c(4 * lean, 4, 0);
    struct Case {
        const char* what;
        float x;       // the machine's place
        float ground;  // the ground's height there
        bool rides;
        float height;
    };
    const Case cases[] = {
        {"under the raised foot, above the ground", 0.3f * lean, 0.0f, true, 0.3f},
        {"at the ground's height", 0.3f * lean, PlaneHeight(n, d, 0.3f * lean, 0.0f), true, 0.3f},
        {"a hair under the ground", 0.3f * lean, 0.31f, false, 0.3f},
        {"at the top corner's height", 4.0f * lean, 0.0f, true, 4.0f},
        {"past the top corner's height", 4.5f * lean, 0.0f, false, 4.5f},
        {"west of the plane's crossing: under the ground", -1.0f * lean, 0.0f, false, -1.0f},
        {"west of the plane's crossing, over lower ground", -1.0f * lean, -2.0f, true, -1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        float height = 0.0f;
        EXPECT_EQ(RidesOnto(n, d, a, b, c, k.x, 0.0f, k.ground, &height), k.rides);
        EXPECT_NEAR(height, k.height, 1e-4f);
    }
    float height = 0.0f;
    EXPECT_FALSE(RidesOnto(CVector3(-1, 0, 0), 0.0f, a, b, c, 0, 0, -10, &height)) << "an upright wall";
    EXPECT_FALSE(RidesOnto(CVector3(-across, -up, 0), 0.0f, a, b, c, 0, 0, -10, &height)) << "an overhang";
}

using RaisedFaceTest = LeaningWallFixture;

// A loader walks east into a face whose foot stands 1 to 3 above the ground: it rides up and
// over as it does over a face rising from the ground; a steep face with a raised foot still only
// pushes it.
TEST_F(RaisedFaceTest, ALoaderClimbsFacesWhoseFootIsRaised) {
    struct FaceCase {
        float up;
        float foot;
        bool climbs;
    };
    const FaceCase cases[] = {
        {0.5f, 1.0f, true}, {0.69f, 2.0f, true}, {0.9f, 3.0f, true}, {0.9f, 0.5f, true},
        {0.4f, 1.0f, false}, {0.2f, 2.0f, false},
    };
    int n = 0;
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "normal height " << c.up << ", foot at " << c.foot);
        const Walk walk = WalkIntoFace(c.up, "raised" + std::to_string(++n) + ".yxf", 200, c.foot);
        ExpectClimbedOrStopped(walk, c.up, c.climbs);
    }
}

// A tank at the foot of a ramp of normal height `up` whose lowest edge stands 1 above the ground
// (the ramp's plane is the one of a ramp from the ground): pushed back, it stands on the plane
// under it, as at a ramp from the ground; a steep ramp's plane lies under the ground there.
TEST(TankRaisedFaceTest, ATankRidesUpRampsWhoseFootIsRaised) {
    struct FaceCase {
        float up;
        bool stands;
        float height;
    };
    const FaceCase cases[] = {{0.69f, true, 0.965f}, {0.5f, true, 0.3f}, {0.2f, false, 0.0f}};
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "normal height " << c.up);
        const float across = std::sqrt(1.0f - c.up * c.up);
        const float lean = c.up / across;
        const float foot = 1.0f;
        const CVector3 corners[3] = {{foot * lean, foot, -10}, {foot * lean, foot, 20}, {30 * lean, 30, -10}};
        const float touch = 2.0f - 0.4f * c.up;
        const CVector3 centre(touch * lean - 0.4f * across, 2.0f, 0.0f);
        const TankFacePass pass = PassTankByFace(corners, centre);
        EXPECT_TRUE(pass.stopped);
        EXPECT_NEAR(pass.position.y, c.height, 1e-3f);
        EXPECT_EQ(pass.onGround, c.stands ? 1 : 0);
    }
}

}  // namespace

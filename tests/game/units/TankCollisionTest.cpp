// A tank against the walls of its sector (a crossing puts it back by three times its frame's
// move; parallel and distant walls leave it alone; the first wall in list order acts) and
// against the faces of a building (it lands on floors it comes down on, is pushed out of the
// others its half-size sphere touches).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "game/units/Tank.h"
#include "game/units/TankCollision.h"
#include "game/units/WheelVehicle.h"
#include "tests/game/units/VehicleTestSupport.h"

using namespace vehicle_test;

namespace {

class TankCollisionTest : public VehicleTest {
protected:
    // Every sector lists every wall, in order.
    void LoadWalls(const std::vector<MapWall>& walls, CBattleMap& into) {
        data.Walls() = walls;
        std::vector<int32_t> all;
        for (size_t i = 0; i < walls.size(); ++i) all.push_back(int32_t(i));
        data.SectorWalls().assign(size_t(data.GetSectorCount()), all);
        ASSERT_TRUE(into.Load(data, false));
    }
    void LoadWalls(const std::vector<MapWall>& walls) { LoadWalls(walls, map); }
};

TEST_F(TankCollisionTest, WallsStopATankShortOfTheCrossing) {
    struct Case {
        const char* name;
        std::vector<MapWall> walls;
        float z;  // after one frame at 0.5 units from z = 103.8
    };
    const Case cases[] = {
        {"straight through: 1.5 short of the crossing at 104", {{100, 104, 120, 104}}, 102.5f},
        {"the first of two walls crossed", {{100, 104.2f, 120, 104.2f}, {100, 104, 120, 104}}, 102.7f},
        {"a wall along the move", {{110, 103, 110, 106}}, 104.3f},
        {"a wall beyond the move", {{100, 110, 120, 110}}, 104.3f},
        {"a wall beside the move", {{111, 100, 111, 110}, {100, 104, 109, 104}}, 104.3f},
        {"a wall ending on the move's line", {{110, 104, 120, 104}}, 102.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBattleMap walled;
        LoadWalls(c.walls, walled);
        auto tank = Make<CTank>({110, kGround, 103.8f}, 0, &walled);
        tank->Values().ForwardSpeed = 0.5f;
        tank->Step(Input(1.0f));
        EXPECT_NEAR(tank->GetPosition().z, c.z, 1e-4f);
        EXPECT_NEAR(tank->GetPosition().x, 110.0f, 1e-4f);
        EXPECT_EQ(tank->GetPosition().y, kGround);
        EXPECT_EQ(tank->GetPrevPosition().z, 103.8f);
        // Motion is the direction of the frame's move before the collision.
        EXPECT_NEAR(tank->GetMotion().z, 1.0f, 1e-3f);
    }
}

// A move crosses a wall only where its place along the move and along the wall both lie within
// 0 and 1; a wall whose length is no float (ends at +-3e38, or an end that is not a number)
// gives no such place and is driven through, the tank staying where its move took it.
TEST_F(TankCollisionTest, AWallIsCrossedOnlyWhereBothPlacesLieWithinItsEnds) {
    const float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        MapWall wall;
        float x;  // after one frame at 0.5 units east from x = 109.8
    };
    const Case cases[] = {
        {"a wall from z 100 to 110: 1.5 short of the crossing at 110", {110, 100, 110, 110}, 108.5f},
        {"a wall from z -1e38 to 1e38", {110, -1e38f, 110, 1e38f}, 108.5f},
        {"a wall from z -1.7e38 to 1.7e38", {110, -1.7e38f, 110, 1.7e38f}, 108.5f},
        {"a wall from z -3e38 to 3e38, longer than the largest float", {110, -3e38f, 110, 3e38f}, 110.3f},
        {"a wall from z 3e38 to -3e38", {110, 3e38f, 110, -3e38f}, 110.3f},
        {"a wall ending at z infinity", {110, 100, 110, kInf}, 110.3f},
        {"a wall starting at x NaN", {kNaN, 100, 110, 110}, 110.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBattleMap walled;
        LoadWalls({c.wall}, walled);
        auto tank = Make<CTank>({109.8f, kGround, 104}, 16384, &walled);
        tank->Values().ForwardSpeed = 0.5f;
        tank->Step(Input(1.0f));
        EXPECT_NEAR(tank->GetPosition().x, c.x, 1e-4f);
        EXPECT_NEAR(tank->GetPosition().z, 104.0f, 1e-4f);
        EXPECT_EQ(tank->GetPosition().y, kGround);
    }
}

TEST_F(TankCollisionTest, ResultAndStandingTankAreNotTested) {
    LoadWalls({{100, 104, 120, 104}});
    auto tank = Make<CTank>({110, kGround, 104.0f});  // on the wall line, not moving
    tank->Step(Input());
    EXPECT_EQ(tank->GetPosition().z, 104.0f);
    EXPECT_EQ(tank->GetMotion().z, 0.0f);
    EXPECT_FALSE(tank->CollideMapObjects());  // no move this frame crosses nothing

    auto far = Make<CTank>({300, kGround, 300});
    far->Values().ForwardSpeed = 0.5f;
    far->Step(Input(1.0f));
    EXPECT_FALSE(far->CollideMapObjects());
}

TEST_F(TankCollisionTest, OtherGroundVehiclesDriveThroughWalls) {
    LoadWalls({{100, 104, 120, 104}});
    auto truck = Make<CWheelVehicle>({110, kGround, 103.8f});
    truck->Values().ForwardSpeed = 0.5f;
    truck->Step(Input(1.0f));
    EXPECT_NEAR(truck->GetPosition().z, 104.3f, 1e-4f);
    EXPECT_FALSE(truck->CollideMapObjects());
}

}  // namespace

namespace {

// One building face against a tank whose bounding sphere (radius 2, so the half sphere that
// touches faces has radius 1) stands at the centre given.
struct FaceCase {
    const char* name;
    CVector3 corners[3];
    CVector3 centre;
    CVector3 motion;     // the frame's move
    CVector3 position;   // where the tank is before the pass
    CVector3 expected;   // where the pass leaves it
    bool stopped;        // a face stopped the tank
    bool onGround;
};

// A floor rising toward -x whose unit normal has y = up (and x = sqrt(1 - up^2), z = 0), through
// the origin, 200 units wide.
std::array<CVector3, 3> Slope(float up) {
    const float across = std::sqrt(1.0f - up * up);
    const float rise = across / up;  // height lost per unit of x
    return {CVector3(-100, 100 * rise, -100), CVector3(-100, 100 * rise, 100), CVector3(100, -100 * rise, -100)};
}

FaceCase OnSlope(const char* name, float up, CVector3 expected, bool onGround) {
    const auto s = Slope(up);
    return {name, {s[0], s[1], s[2]}, {0, 51, 0}, {0, -0.5f, 0}, {0, 50, 0}, expected, false, onGround};
}

// A wall facing -z in the plane z = 0 (tilted upward by the given normal y).
FaceCase AgainstWall(const char* name, float tilt, float centreZ, CVector3 expected, bool stopped) {
    const CVector3 a(-10, -10, -10 * tilt), b(-10, 20, 20 * tilt), c(20, -10, -10 * tilt);
    return {name, {a, b, c}, {0, 0, centreZ}, {0, 0, 0.5f}, {0, 0, centreZ}, expected, stopped, false};
}

TEST(TankFacesTest, FloorsCarryATankComingDownAndWallsPushItOut) {
    const FaceCase cases[] = {
        OnSlope("floor of normal y 0.8: lands on it from far above", 0.8f, {-24, 18, 0}, true),
        OnSlope("face of normal y 0.65 is a wall: out of the sphere's reach", 0.65f, {0, 50, 0}, false),
        AgainstWall("wall 0.3 in front of the centre: pushed back to 1.0", 0.0f, -0.3f, {0, 0, -1.0f}, true),
        AgainstWall("centre on the wall's plane: pushed back by the whole half radius", 0.0f, 0.0f, {0, 0, -1.0f},
                    true),
        AgainstWall("centre behind the wall", 0.0f, 0.3f, {0, 0, 0.3f}, false),
        AgainstWall("wall beyond the half radius", 0.0f, -1.0f, {0, 0, -1.0f}, false),
        AgainstWall("nearly upright face: pushed out, not lifted onto it", 1e-5f, -0.3f, {0, 0, -1.0f}, true),
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TankCollision collision(nullptr, c.centre, 2.0f, c.position - c.motion, c.motion);
        const uint16_t indices[] = {0, 1, 2};
        const TankCollision::FaceSet faces{c.corners, 3, indices, 1};
        CVector3 position = c.position;
        float verticalSpeed = -0.5f;
        uint8_t onGround = 0;
        EXPECT_EQ(collision.CollideFaces(faces, position, verticalSpeed, onGround), c.stopped);
        EXPECT_NEAR(position.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(position.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(position.z, c.expected.z, 1e-3f);
        EXPECT_EQ(onGround, c.onGround ? 1 : 0);
        EXPECT_EQ(verticalSpeed, c.onGround ? 0.0f : -0.5f);
    }
}

TEST(TankFacesTest, FacesNamingMissingVerticesOrNoPlaneAreSkipped) {
    const CVector3 corners[3] = {{-10, -10, 0}, {-10, 20, 0}, {20, -10, 0}};
    const CVector3 flat[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};  // all on one line
    TankCollision collision(nullptr, {0, 0, -0.3f}, 2.0f, {0, 0, -0.8f}, {0, 0, 0.5f});
    const uint16_t outside[] = {0, 1, 3};
    const uint16_t indices[] = {0, 1, 2};
    for (const TankCollision::FaceSet& faces :
         {TankCollision::FaceSet{corners, 3, outside, 1}, TankCollision::FaceSet{flat, 3, indices, 1},
          TankCollision::FaceSet{corners, 3, nullptr, 1}}) {
        CVector3 position(0, 0, -0.3f);
        float verticalSpeed = 0;
        uint8_t onGround = 0;
        EXPECT_FALSE(collision.CollideFaces(faces, position, verticalSpeed, onGround));
        EXPECT_EQ(position.z, -0.3f);
    }
}

}  // namespace

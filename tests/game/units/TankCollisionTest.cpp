// A tank against the walls of its sector: a crossing puts it back by three times its frame's
// move; parallel and distant walls leave it alone; the first wall in list order acts.
#include <gtest/gtest.h>

#include "game/units/Tank.h"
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

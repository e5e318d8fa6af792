// Ground vehicles: every stop plays the stop range of the direction it came from, input axes
// that are not numbers count as 0, and faces that lean back push a tank without lowering it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "game/units/Tank.h"
#include "game/units/TankCollision.h"
#include "game/units/WheelVehicle.h"
#include "tests/game/units/TankFacePass.h"
#include "tests/game/units/VehicleTestSupport.h"

using namespace vehicle_test;

namespace {

// Version, AnimStart[6], AnimEnd[6], turret, gun, spare, 11 mounts: forward drive from 0,
// reverse drive from 200.
std::vector<int32_t> TankFrameInfo() {
    std::vector<int32_t> v = {1, 0, 0, 200, 0, 0, 400, 0, 0, 0, 0, 0, 410, -1, -1, -1};
    for (int i = 0; i < 11; ++i) v.push_back(-1);
    return v;
}

// Version, AnimStart[4], AnimEnd[4], turret, 3 spare, 8 wheels, 11 mounts: forward drive from
// 0, reverse drive from 200.
std::vector<int32_t> WheelFrameInfo() {
    std::vector<int32_t> v = {1, 0, 0, 200, 400, 0, 0, 0, 404, -1};
    for (int i = 0; i < 3 + 8 + 11; ++i) v.push_back(-1);
    return v;
}

class VehicleMendsTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        LoadMap();
        folder.WriteFrameInfo("Tank.PRM", TankFrameInfo());
        folder.WriteFrameInfo("Wheel.PRM", WheelFrameInfo());
    }

    // Drives for a while in one direction, then lets go; the drive channel must come to rest
    // on the last frame of that direction's stop range (drive start + 180).
    template <class T>
    void ExpectStopRange(const char* frameInfo, float forward, float rangeStart) {
        auto unit = Make<T>({500, kGround, 500});
        ASSERT_TRUE(unit->LoadFrameInfo(frameInfo));
        unit->Values().ForwardSpeed = 0.05f;
        unit->Values().ReverseSpeed = 0.05f;
        unit->Steps(Input(forward), 150);  // well into the looped drive range
        ASSERT_TRUE(unit->GetModel()->IsAnimationPlaying(1));
        unit->Steps(Input(), 100);
        EXPECT_FALSE(unit->GetModel()->IsAnimationPlaying(1)) << "the drive loop still runs";
        EXPECT_EQ(unit->GetModel()->GetAnimationTime(1), rangeStart + 180.0f);
        EXPECT_EQ(unit->GetState(), CGroundVehicle::kIdling);
    }
};

TEST_F(VehicleMendsTest, StoppingPlaysTheStopRangeOfTheDirectionDriven) {
    {
        SCOPED_TRACE("wheeled, from reverse");
        ExpectStopRange<CWheelVehicle>("Data\\Unit\\Wheel.PRM", -1.0f, 200.0f);
    }
    {
        SCOPED_TRACE("wheeled, from forward");
        ExpectStopRange<CWheelVehicle>("Data\\Unit\\Wheel.PRM", 1.0f, 0.0f);
    }
    {
        SCOPED_TRACE("tank, from reverse");
        ExpectStopRange<CTank>("Data\\Unit\\Tank.PRM", -1.0f, 200.0f);
    }
    {
        SCOPED_TRACE("tank, from forward");
        ExpectStopRange<CTank>("Data\\Unit\\Tank.PRM", 1.0f, 0.0f);
    }
}

TEST_F(VehicleMendsTest, AxesThatAreNotNumbersCountAsZero) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const ControlBlock cases[] = {Input(kNaN), Input(kInf), Input(-kInf), Input(0, kNaN), Input(0, kInf, kNaN, kNaN),
                                  Input(kNaN, kNaN, kNaN, kNaN)};
    for (const ControlBlock& c : cases) {
        auto tank = Make<CTank>({500, kGround, 500});
        tank->Values().ForwardSpeed = 0.05f;
        tank->Values().BodyTurnSpeed = 100;
        tank->Steps(c, 20);
        EXPECT_EQ(tank->GetPosition().x, 500.0f);
        EXPECT_EQ(tank->GetPosition().z, 500.0f);
        EXPECT_EQ(tank->GetYaw(), 0);
        tank->Steps(Input(1.0f), 5);  // and drives on afterwards
        EXPECT_TRUE(std::isfinite(tank->GetPosition().z));
        EXPECT_GT(tank->GetPosition().z, 500.0f);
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

}  // namespace

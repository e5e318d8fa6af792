// The gun battery turns in place and dies at double animation speed; the train runs along its
// heading until it passes z = 0 and, destroyed, rolls to a stop while staying in the battle.
#include <gtest/gtest.h>

#include "game/units/GunBattery.h"
#include "game/units/Train.h"
#include "tests/game/units/VehicleTestSupport.h"

using namespace vehicle_test;

namespace {

// Layout C: version, AnimStart[2], AnimEnd[2], turret, two spare frames, 11 mounts.
std::vector<int32_t> BatteryFrameInfo(int32_t turret) {
    // Two ranges only: index 1, from 100 to 104, is the destruction. Slot 6 is mounted on frame 0
    // here, not on the turret's frame.
    std::vector<int32_t> v = {1, 0, 100, 0, 104, turret, -1, -1};
    for (int i = 0; i < 11; ++i) v.push_back(i == 6 ? 0 : -1);
    return v;
}

class GunBatteryTrainTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        LoadMap();
        folder.WriteFrameInfo("Battery.PRM", BatteryFrameInfo(1));
    }
};

TEST_F(GunBatteryTrainTest, BatteryTurnsInPlaceAndTurnsItsTurret) {
    auto battery = Make<CGGHoudai>({500, kGround, 500});
    ASSERT_TRUE(battery->LoadFrameInfo("Data\\Unit\\Battery.PRM"));
    EXPECT_EQ(battery->GetSide(), 1);
    // The forward speed is set high so that the full drive input would move the battery 3 units if
    // it were used. Only the turn counts: 3 * 200 = 600, and the turret makes 3 * 0.02 = 0.06.
    battery->Values().BodyTurnSpeed = 200;
    battery->Values().ForwardSpeed = 1.0f;
    battery->Steps(Input(1.0f, 1.0f, 0, 1.0f), 3);
    EXPECT_EQ(battery->GetYaw(), 600);
    EXPECT_EQ(battery->GetPosition().x, 500.0f);
    EXPECT_EQ(battery->GetPosition().z, 500.0f);
    EXPECT_NEAR(battery->GetTurretAngle(), 0.06f, 1e-6f);
    EXPECT_EQ(battery->GetAimMatrix(), &battery->Frame(1)->GetWorldMatrix());
    EXPECT_EQ(battery->Lamp(0), 0);  // no play-area check
}

TEST_F(GunBatteryTrainTest, DestroyedBatteryAnimatesAtDoubleSpeedThenOnlyUpdatesItsWeapons) {
    auto battery = Make<CGGHoudai>({500, 2.0f, 500});
    ASSERT_TRUE(battery->LoadFrameInfo("Data\\Unit\\Battery.PRM"));
    auto* effect = new unit_test::CountingEffect;
    battery->SetKillEffect(effect);
    CountingWeapon gun;
    battery->Arm(6, &gun);
    battery->Kill();
    battery->Step(Input());
    EXPECT_FALSE(battery->IsAlive());
    EXPECT_EQ(battery->GetState(), CGGHoudai::kDestroyed);
    // The battery numbers its channels from 0 and the model from 1, hence c + 1. State 1 is the
    // destruction range, and all three channels play it.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(battery->GetChannelState(c), 1);
        EXPECT_EQ(battery->GetModel()->GetAnimationSpeed(c + 1), 2.0f);
        EXPECT_EQ(battery->GetModel()->GetAnimationEnd(c + 1), 104.0f);
    }
    EXPECT_EQ(effect->starts, 1);
    EXPECT_FLOAT_EQ(battery->GetPosition().y, 1.99f);
    battery->Steps(Input(), 3);  // 100 -> 104 at 2 a frame: playing until the third frame
    // Height and update count are taken once the animation is over, so the next four frames
    // compare only what a finished wreck still does.
    const float y = battery->GetPosition().y;
    const int updates = gun.updates;
    battery->Steps(Input(), 4);
    EXPECT_EQ(battery->GetPosition().y, y);  // the step ends before the tail
    EXPECT_EQ(gun.updates, updates + 4);
}

TEST_F(GunBatteryTrainTest, TrainRunsAlongItsHeadingAndIsSwitchedOffPastZ0) {
    struct Case {
        const char* name;
        int32_t yaw;
        float z;
        int aliveFrames;  // frames that end with the train still on
    };
    // A heading of 32768 is half a turn. From 0.5 at 0.3 a frame z goes 0.2, then -0.1, so one
    // frame ends with the train on; from 0.8 it goes 0.5, 0.2, -0.1, which makes two.
    const Case cases[] = {{"toward +z", 0, 0.5f, 10}, {"toward -z", 32768, 0.5f, 1}, {"from z 0.8", 32768, 0.8f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto train = Make<CTrain>({500, 50.0f, c.z}, c.yaw);
        for (int frame = 1; frame <= 10; ++frame) {
            const CVector3 before = train->GetPosition();
            train->Step(Input(-1.0f));  // the block is ignored
            EXPECT_EQ(train->GetThrottle(), 1.0f);
            const bool on = frame <= c.aliveFrames;
            EXPECT_EQ(train->IsAlive(), on) << frame;
            // The train moves first and is tested against z = 0 afterwards, so the frame that
            // switches it off still covers the full 0.3. Only the frames after it stand still.
            if (frame <= c.aliveFrames + 1) {
                EXPECT_NEAR(train->GetPosition().z - before.z, c.yaw == 0 ? 0.3f : -0.3f, 1e-5f) << frame;
            } else {
                EXPECT_EQ(train->GetPosition().z, before.z) << frame;  // switched off: nothing moves
                EXPECT_FALSE(train->GetModel()->GetFrame(0)->IsDrawEnabled());
            }
        }
        EXPECT_EQ(train->GetPosition().y, 50.0f);  // no gravity, no ground
    }
}

TEST_F(GunBatteryTrainTest, DestroyedTrainStaysInTheBattleAndRollsToAStop) {
    auto train = Make<CTrain>({500, 0.0f, 500});
    // The ratio is not held to 1: 1000 / 800 = 1.25. Taking 200 off then gives exactly 800 / 800.
    train->SetDurability(1000);  // from the record, while the maximum stays 800
    EXPECT_FLOAT_EQ(train->GetLifeRatio(), 1.25f);
    train->Damage(200, nullptr, nullptr);
    EXPECT_FLOAT_EQ(train->GetLifeRatio(), 1.0f);
    train->Step(Input());
    EXPECT_EQ(train->GetState(), CTrain::kRunning);
    train->Damage(5000, nullptr, nullptr);
    EXPECT_TRUE(train->IsAlive());
    EXPECT_EQ(train->GetDurability(), 0);
    EXPECT_EQ(train->GetLifeRatio(), 0.0f);
    // Durability stops at 0, both when a hit is larger than what is left and when a destroyed
    // train is hit again.
    train->Damage(10, nullptr, nullptr);
    EXPECT_EQ(train->GetDurability(), 0);
    float z = train->GetPosition().z;
    train->Step(Input());
    EXPECT_EQ(train->GetState(), CTrain::kDestroyed);
    EXPECT_FLOAT_EQ(train->GetThrottle(), 0.997f);
    // The throttle is lowered before the move, so the first step is already 0.2991 instead of 0.3.
    // The tolerance is wider than elsewhere because floats near 500 lie about 0.00003 apart.
    EXPECT_NEAR(train->GetPosition().z - z, 0.3f * 0.997f, 1e-4f);
    // At 0.003 a frame the throttle is used up after 334 frames, so 400 are enough. It is a
    // subtraction: multiplying by 0.997 each time would still leave about 0.3.
    train->Steps(Input(), 400);
    EXPECT_EQ(train->GetThrottle(), 0.0f);
    z = train->GetPosition().z;
    train->Step(Input());
    EXPECT_EQ(train->GetPosition().z, z);
    EXPECT_TRUE(train->IsAlive());
    EXPECT_EQ(train->Lamp(4), 1);
}

}  // namespace

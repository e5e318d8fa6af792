// The transport plane flies only above height 200 and glides on when destroyed; the combat
// helicopter spins up, lifts off, tilts, turns its turret, chooses its weapons and dies hidden.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Frame.h"
#include "game/units/CargoPlane.h"
#include "game/units/CombatHeri.h"
#include "tests/game/units/VehicleTestSupport.h"

using namespace vehicle_test;

namespace {

// Version, two unused values, aim, hidden, main rotor, hidden, tail rotor, turret, one more
// frame, 11 mounts.
std::vector<int32_t> HeliFrameInfo() {
    std::vector<int32_t> v = {1, 7, 7, 1, 1, 1, -1, 1, 1, -1};
    for (int i = 0; i < 11; ++i) v.push_back(i >= 6 ? 0 : -1);
    return v;
}

class AircraftTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        LoadMap();
        folder.WriteFrameInfo("Heli.PRM", HeliFrameInfo());
    }

    // A helicopter standing on the ground after its first frame.
    std::unique_ptr<Rig<CCombatHeri>, void (*)(Rig<CCombatHeri>*)> LandedHeli() {
        auto heli = Make<CCombatHeri>({500, kGround, 500});
        EXPECT_TRUE(heli->LoadFrameInfo("Data\\Unit\\Heli.PRM"));
        heli->Values().ForwardSpeed = 0.5f;
        heli->Values().ReverseSpeed = 0.25f;
        heli->Values().BodyTurnSpeed = 100;
        heli->Step(Input());
        EXPECT_EQ(heli->GetState(), CCombatHeri::kLanded);
        return heli;
    }
};

TEST_F(AircraftTest, PlaneFliesOnlyAboveHeight200) {
    struct Case {
        float y;
        float step;
        int32_t state;
    };
    for (Case c : {Case{200.0f, 0.0f, CCargoPlane::kStanding}, Case{200.1f, 0.3f, CCargoPlane::kFlying},
                   Case{50.0f, 0.0f, CCargoPlane::kStanding}}) {
        SCOPED_TRACE(c.y);
        auto plane = Make<CCargoPlane>({500, c.y, 100});
        for (int frame = 0; frame < 3; ++frame) {
            const float z = plane->GetPosition().z;
            plane->Step(Input(-1.0f));  // the block is ignored
            EXPECT_NEAR(plane->GetPosition().z - z, c.step, 1e-5f);
            EXPECT_EQ(plane->GetState(), c.state);
            EXPECT_EQ(plane->GetPosition().y, c.y);
        }
    }
}

TEST_F(AircraftTest, DestroyedPlaneGlidesOnWhileItsThrottleRunsDown) {
    auto plane = Make<CCargoPlane>({500, 300.0f, 100});
    plane->SetDurability(1000);
    EXPECT_FLOAT_EQ(plane->GetLifeRatio(), 1.25f);  // measured against 800
    plane->Step(Input());
    plane->Damage(2000, nullptr, nullptr);
    EXPECT_TRUE(plane->IsAlive());  // until its next update
    EXPECT_EQ(plane->GetLifeRatio(), 0.0f);
    float z = plane->GetPosition().z;
    plane->Step(Input());
    EXPECT_FALSE(plane->IsAlive());
    EXPECT_EQ(plane->GetState(), CCargoPlane::kDestroyed);
    EXPECT_FLOAT_EQ(plane->GetThrottle(), 0.997f);
    EXPECT_NEAR(plane->GetPosition().z - z, 0.3f * 0.997f, 1e-4f);
    EXPECT_EQ(plane->GetChannel(CCargoPlane::kFlightSound), -1);
    plane->Steps(Input(), 400);
    z = plane->GetPosition().z;
    plane->Step(Input());
    EXPECT_EQ(plane->GetPosition().z, z);
    EXPECT_EQ(plane->GetState(), CCargoPlane::kDestroyed);
    EXPECT_TRUE(plane->GetModel()->GetFrame(0)->IsDrawEnabled());
}

TEST_F(AircraftTest, SwitchedOffPlaneDoesNothing) {
    auto plane = Make<CCargoPlane>({500, 300.0f, 100});
    plane->SetAlive(false);
    plane->Steps(Input(), 5);
    EXPECT_EQ(plane->GetPosition().z, 100.0f);
}

TEST_F(AircraftTest, HelicopterLiftsOffTheFrameAfterItsRotorsReachFullSpin) {
    auto heli = LandedHeli();
    heli->Steps(Input(0, 0, -1.0f), 300);
    EXPECT_EQ(heli->GetRotorSpin(), 300);
    EXPECT_EQ(heli->GetPosition().y, kGround);
    EXPECT_EQ(heli->GetState(), CCombatHeri::kLanded);
    heli->Step(Input(0, 0, -1.0f));
    EXPECT_EQ(heli->GetPosition().y, 0.5f);
    EXPECT_EQ(heli->GetState(), CCombatHeri::kAirborne);
    EXPECT_FALSE(heli->Frame(1)->IsDrawEnabled());  // hidden once off the ground
    heli->Step(Input(0, 0, -1.0f));
    EXPECT_EQ(heli->GetPosition().y, 1.0f);
}

TEST_F(AircraftTest, HelicopterSpinRunsDownWhenTheClimbIsReleasedEarly) {
    auto heli = LandedHeli();
    heli->Steps(Input(0, 0, -1.0f), 100);
    heli->Steps(Input(), 30);
    EXPECT_EQ(heli->GetRotorSpin(), 70);
    EXPECT_EQ(heli->GetFlightChannel(), -1);
    heli->Steps(Input(0, 0, -1.0f), 229);
    EXPECT_EQ(heli->GetRotorSpin(), 299);
    heli->Step(Input(0, 0, -1.0f));
    EXPECT_EQ(heli->GetPosition().y, kGround);  // full spin reached on this frame
    heli->Step(Input(0, 0, -1.0f));
    EXPECT_EQ(heli->GetPosition().y, 0.5f);
}

// The play-area lamps along a flight toward the map's far edge (the outer margin from z 674,
// the edge band from z 724) and back: the helicopter's area check lights lamp 0 or lamp 1 and
// clears both only inside the area, where the plane's lights one lamp and clears the other.
TEST_F(AircraftTest, PlayAreaLampsAlongAFlightOutAndBack) {
    struct Leg {
        float forward;  // the input; +-2 units a frame
        float until;    // flown until z passes this
        uint8_t lamp0, lamp1;
    };
    const Leg heliLegs[] = {{1.0f, 600.0f, 0, 0}, {1.0f, 690.0f, 1, 0}, {1.0f, 740.0f, 1, 1},
                            {-1.0f, 700.0f, 1, 1}, {-1.0f, 600.0f, 0, 0}, {1.0f, 690.0f, 1, 0}};
    auto heli = Make<CCombatHeri>({500, kGround, 500});
    heli->Values().ForwardSpeed = 2.0f;
    heli->Values().ReverseSpeed = 2.0f;
    heli->Steps(Input(0, 0, -1.0f), 320);  // off the ground
    ASSERT_EQ(heli->GetState(), CCombatHeri::kAirborne);
    for (const Leg& leg : heliLegs) {
        SCOPED_TRACE(testing::Message() << "helicopter to z " << leg.until);
        for (int i = 0; i < 200 && (leg.forward > 0 ? heli->GetPosition().z < leg.until : heli->GetPosition().z > leg.until);
             ++i) {
            heli->Step(Input(leg.forward));
        }
        EXPECT_EQ(heli->Lamp(0), leg.lamp0);
        EXPECT_EQ(heli->Lamp(1), leg.lamp1);
    }

    // The plane flies only forward: one out, one back from the edge band.
    const struct {
        int32_t yaw;
        float from, until;
        uint8_t lamp0, lamp1;
    } planeLegs[] = {{0, 500, 690, 1, 0}, {0, 500, 740, 0, 1}, {32768, 740, 700, 1, 0}, {32768, 740, 600, 0, 0}};
    for (const auto& leg : planeLegs) {
        SCOPED_TRACE(testing::Message() << "plane from z " << leg.from << " to " << leg.until);
        auto plane = Make<CCargoPlane>({500, 250, leg.from}, leg.yaw);
        plane->Values().ForwardSpeed = 2.0f;
        for (int i = 0; i < 200 && std::fabs(plane->GetPosition().z - leg.from) < std::fabs(leg.until - leg.from); ++i) {
            plane->Step(Input());
        }
        EXPECT_EQ(plane->Lamp(0), leg.lamp0);
        EXPECT_EQ(plane->Lamp(1), leg.lamp1);
    }
}

TEST_F(AircraftTest, LandedHelicopterNeitherTurnsNorFires) {
    auto heli = LandedHeli();
    CountingWeapon gun;
    heli->Arm(6, &gun);
    ControlBlock c = Input(1.0f, 1.0f, 0, 1.0f);
    c.WeaponSelect[6] = 1;
    c.Fire = 1;
    heli->Steps(c, 5);
    EXPECT_EQ(heli->GetYaw(), 0);
    EXPECT_EQ(heli->GetPosition().z, 500.0f);
    EXPECT_EQ(heli->GetSelectedWeapon(), -1);
    EXPECT_EQ(gun.pulls, 0);
    EXPECT_EQ(heli->GetTurretAngle(), 0.0f);
    EXPECT_EQ(gun.updates, 5);
}

TEST_F(AircraftTest, AirborneHelicopterFliesTiltsTurnsAndFires) {
    auto heli = LandedHeli();
    heli->Steps(Input(0, 0, -1.0f), 320);  // 20 frames of climb after lift-off
    CountingWeapon gun, rockets;
    heli->Arm(6, &gun);
    heli->Arm(10, &rockets);
    ControlBlock c = Input(1.0f, 1.0f, 0, 1.0f);
    c.WeaponSelect[10] = 1;
    c.Fire = 1;
    const CVector3 start = heli->GetPosition();
    heli->Steps(c, 30);
    EXPECT_EQ(heli->GetYaw2(), 3000);
    EXPECT_EQ(heli->GetYaw(), 3000);
    EXPECT_EQ(heli->GetSelectedWeapon(), 10);
    EXPECT_EQ(rockets.GetReady(), kWeaponRaised);
    EXPECT_EQ(rockets.pulls, 30);
    EXPECT_GT(heli->GetPosition().z, start.z + 10.0f);
    EXPECT_EQ(heli->GetPosition().y, start.y);
    heli->Steps(c, 60);
    EXPECT_EQ(heli->GetYaw2(), 3000);
    EXPECT_FLOAT_EQ(heli->GetTurretAngle(), 1.5707964f);
    heli->Steps(Input(-1.0f, 0, 0, -1.0f), 60);
    EXPECT_EQ(heli->GetYaw2(), -3000);
    heli->Steps(Input(0, 0, 0, -1.0f), 200);
    EXPECT_FLOAT_EQ(heli->GetTurretAngle(), -1.5707964f);
    EXPECT_EQ(heli->GetYaw2(), 0);
    EXPECT_EQ(heli->GetState(), CCombatHeri::kAirborne);
    EXPECT_EQ(heli->GetSelectedWeapon(), -1);
    EXPECT_EQ(heli->NextWeapon(), 6);
    heli->Select(10);
    EXPECT_EQ(heli->NextWeapon(), -1);
}

// The nose tilt steps by 100 toward its limit from any angle a mission or a peer gives it, the
// ends of the i32 range included; the step away from a limit is a plain step.
TEST_F(AircraftTest, TiltStepsTowardItsLimitFromAnyAngle) {
    const struct {
        int32_t start;
        float forward;
        int32_t after;
    } cases[] = {{2900, 1.0f, 3000},          {2950, 1.0f, 3000},          {INT32_MAX - 100, 1.0f, 3000},
                 {INT32_MAX - 99, 1.0f, 3000}, {INT32_MAX, 1.0f, 3000},      {-2950, -1.0f, -3000},
                 {INT32_MIN + 100, -1.0f, -3000}, {INT32_MIN + 99, -1.0f, -3000}, {INT32_MIN, -1.0f, -3000},
                 {INT32_MIN, 1.0f, INT32_MIN + 100}, {INT32_MAX, -1.0f, INT32_MAX - 100}};
    auto heli = LandedHeli();
    heli->Steps(Input(0, 0, -1.0f), 301);
    ASSERT_EQ(heli->GetState(), CCombatHeri::kAirborne);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        heli->MoveTo(heli->GetPosition(), heli->GetYaw(), c.start);
        heli->Step(Input(c.forward));
        EXPECT_EQ(heli->GetYaw2(), c.after);
    }
}

TEST_F(AircraftTest, HelicopterSinkingOntoTheGroundLands) {
    auto heli = LandedHeli();
    heli->Steps(Input(0, 0, -1.0f), 302);
    EXPECT_EQ(heli->GetPosition().y, 1.0f);
    heli->Steps(Input(0, 0, 1.0f), 2);
    EXPECT_EQ(heli->GetPosition().y, kGround);
    EXPECT_EQ(heli->GetState(), CCombatHeri::kLanded);
    EXPECT_EQ(heli->IsOnGround(), 1);
    heli->Step(Input());
    EXPECT_EQ(heli->GetFlightChannel(), -1);
}

TEST_F(AircraftTest, DestroyedHelicopterHidesAndStaysPut) {
    auto heli = LandedHeli();
    heli->Steps(Input(0, 0, -1.0f), 310);
    auto* effect = new unit_test::CountingEffect;
    heli->SetKillEffect(effect);
    CountingWeapon gun;
    heli->Arm(6, &gun);
    heli->Kill();
    EXPECT_FALSE(heli->IsAlive());  // at once
    const CVector3 at = heli->GetPosition();
    heli->Steps(Input(1.0f, 0, -1.0f), 3);
    EXPECT_EQ(heli->GetState(), CCombatHeri::kDestroyed);
    EXPECT_EQ(heli->GetPosition().y, at.y);
    EXPECT_EQ(heli->GetPosition().z, at.z);
    EXPECT_FALSE(heli->GetModel()->GetFrame(0)->IsDrawEnabled());
    EXPECT_EQ(effect->starts, 1);
    EXPECT_EQ(gun.releases, 3);
    EXPECT_EQ(gun.updates, 3);
}

}  // namespace

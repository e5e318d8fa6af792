// Tanks, tracked and wheeled vehicles: drive and roll-out, the stop range of the direction
// driven, input axes that are not numbers, turret and gun, tracks, weapons, destruction and the
// frame-information files.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/Frame.h"
#include "game/units/Tank.h"
#include "game/units/WheelVehicle.h"
#include "tests/game/units/VehicleTestSupport.h"

using namespace vehicle_test;

namespace {

// Layout A: version, AnimStart[6], AnimEnd[6], turret, gun, spare, 11 mounts.
std::vector<int32_t> TankFrameInfo(int32_t turret, int32_t gun = -1) {
    // Mount slot 6 sits on model frame 1 and the other ten slots on none (-1). The only ranges
    // that matter to the tests are drive at 0, reverse at 200 and destruction from 400 to 410,
    // which is index 5 of the start and end arrays. The list holds 16 + 11 = 27 values.
    std::vector<int32_t> v = {1, 0, 0, 200, 0, 0, 400, 0, 0, 0, 0, 0, 410, turret, gun, -1};
    for (int i = 0; i < 11; ++i) v.push_back(i == 6 ? 1 : -1);
    return v;
}

// Layout B: version, AnimStart[4], AnimEnd[4], turret, 3 spare, 8 wheels, 11 mounts.
std::vector<int32_t> WheelFrameInfo(int32_t turret) {
    // The ranges sit closer together than in layout A: destruction is index 3, from 400 to 404.
    // None of the wheels or mounts has a frame, so a weapon on a wheeled vehicle gets no mount
    // frame from this file.
    std::vector<int32_t> v = {1, 0, 0, 200, 400, 0, 0, 0, 404, turret};
    for (int i = 0; i < 3 + 8 + 11; ++i) v.push_back(-1);
    return v;
}

class GroundVehicleTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        LoadMap();
        // Turret and gun share model frame 1 in the tank's file. NoTurret.PRM differs from
        // Wheel.PRM only in its turret index, so a difference between the two in a test comes from
        // the turret alone.
        folder.WriteFrameInfo("Tank.PRM", TankFrameInfo(1, 1));
        folder.WriteFrameInfo("Wheel.PRM", WheelFrameInfo(1));
        folder.WriteFrameInfo("NoTurret.PRM", WheelFrameInfo(-1));
    }
};

// One kind of ground vehicle, made on the map near its corner, facing +z.
struct Kind {
    // Used for the SCOPED_TRACE text, so a failure inside the loop over the kinds says which
    // vehicle it was.
    const char* name;
    CGroundVehicle* (*make)(VehicleTest& test, CModelMgr& models, CBattleMap* map);
};

// Reverse is made twice as fast as forward so that a step shows which of the two speeds moved the
// vehicle. The result is a bare pointer that no smart pointer holds, so the test that asked for it
// has to call Release when it is done.
template <class T>
CGroundVehicle* MakeKind(VehicleTest&, CModelMgr& models, CBattleMap* map) {
    auto* unit = new Rig<T>(models, map, {10, kGround, 10});
    unit->Values().ForwardSpeed = 0.05f;
    unit->Values().ReverseSpeed = 0.1f;
    return unit;
}

const Kind kKinds[] = {{"tank", MakeKind<CTank>},
                       {"tracked", MakeKind<CCaterpillarVehicle>},
                       {"wheeled", MakeKind<CWheelVehicle>}};

ControlBlock Forward(float f) { return Input(f); }

// One unit runs through the whole sequence, so each phase starts from the state the last one left.
// Full forward gives the full 0.05 in the very first frame (10 to 10.05). After letting go, the
// step shrinks by 0.01 a frame: 0.04, 0.03, 0.02, 0.01, then 0. Reverse is at its full 0.1 at once
// too, but has no roll-out.
TEST_F(GroundVehicleTest, DriveHasNoRunUpAndRollsOutOfForwardButStopsOutOfReverse) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        CGroundVehicle* unit = kind.make(*this, models, &map);
        const ControlBlock forward = Forward(1.0f);
        unit->SetControl(&forward);
        unit->Update();
        EXPECT_FLOAT_EQ(unit->GetPosition().z, 10.05f);
        EXPECT_EQ(unit->GetState(), CGroundVehicle::kDriving);
        // Five frames bring the speed from 0.05 to 0; the sixth entry checks that it stays at 0
        // and does not run on into reverse.
        const float expected[] = {0.04f, 0.03f, 0.02f, 0.01f, 0.0f, 0.0f};
        float z = unit->GetPosition().z;
        for (float speed : expected) {
            const ControlBlock idle = Forward(0.0f);
            // Each frame's distance is measured from the previous position, not from the start, so
            // an error in one frame does not carry over into the checks of the next.
            unit->SetControl(&idle);
            unit->Update();
            EXPECT_NEAR(unit->GetPosition().z - z, speed, 1e-5f);
            z = unit->GetPosition().z;
        }
        EXPECT_EQ(unit->GetState(), CGroundVehicle::kIdling);
        const ControlBlock back = Forward(-1.0f);
        unit->SetControl(&back);
        unit->Update();
        EXPECT_NEAR(unit->GetPosition().z - z, -0.1f, 1e-5f);
        const ControlBlock idle = Forward(0.0f);
        unit->SetControl(&idle);
        z = unit->GetPosition().z;
        unit->Update();
        EXPECT_EQ(unit->GetPosition().z, z);  // out of reverse: at rest in the first frame
        unit->Release();
    }
}

// Layout A with the drive ranges only: forward drive from 0, reverse drive from 200, no turret,
// gun or mounts.
std::vector<int32_t> TankDriveFrameInfo() {
    // The same values as TankFrameInfo(-1, -1) except that mount 6 has no frame either.
    std::vector<int32_t> v = {1, 0, 0, 200, 0, 0, 400, 0, 0, 0, 0, 0, 410, -1, -1, -1};
    for (int i = 0; i < 11; ++i) v.push_back(-1);
    return v;
}

// Stopping and the input axes, on vehicles whose frame information holds the drive ranges only.
class GroundVehicleDriveTest : public VehicleTest {
protected:
    // The file names are those GroundVehicleTest uses, but both files here have no turret, which
    // leaves the drive channel as the thing under test.
    void SetUp() override {
        VehicleTest::SetUp();
        LoadMap();
        folder.WriteFrameInfo("Tank.PRM", TankDriveFrameInfo());
        folder.WriteFrameInfo("Wheel.PRM", WheelFrameInfo(-1));
    }

    // Drives for a while in one direction, then lets go; the drive channel must come to rest
    // on the last frame of that direction's stop range (drive start + 180).
    template <class T>
    void ExpectStopRange(const char* frameInfo, float forward, float rangeStart) {
        // A failed ASSERT here leaves only this helper, not the test, so the remaining directions
        // and vehicles are still tried. An ASSERT also needs a function that returns void.
        auto unit = Make<T>({500, kGround, 500});
        ASSERT_TRUE(unit->LoadFrameInfo(frameInfo));
        unit->Values().ForwardSpeed = 0.05f;
        unit->Values().ReverseSpeed = 0.05f;
        unit->Steps(Input(forward), 150);  // well into the looped drive range
        ASSERT_TRUE(unit->GetModel()->IsAnimationPlaying(1));
        // The 100 idle frames have to cover both the roll-out and the whole stop range. A shorter
        // wait would find the channel still moving and fail the exact comparison below.
        unit->Steps(Input(), 100);
        EXPECT_FALSE(unit->GetModel()->IsAnimationPlaying(1)) << "the drive loop still runs";
        // For reverse the drive range starts at 200, so the channel rests at 380; for forward it
        // starts at 0 and the channel rests at 180. A vehicle that played the wrong direction's
        // stop range would be off by 200.
        EXPECT_EQ(unit->GetModel()->GetAnimationTime(1), rangeStart + 180.0f);
        EXPECT_EQ(unit->GetState(), CGroundVehicle::kIdling);
    }
};

// Both frame layouts are tried, since tanks and wheeled vehicles keep their ranges in different
// files. Reverse comes first in each pair, but the order does not matter, because every call makes
// a new vehicle.
TEST_F(GroundVehicleDriveTest, StoppingPlaysTheStopRangeOfTheDirectionDriven) {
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

// Infinity is tried beside NaN because it would survive a test that only looks for NaN. The cases
// put bad values on the drive axis, on the turn axis and on all four at once.
TEST_F(GroundVehicleDriveTest, AxesThatAreNotNumbersCountAsZero) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const ControlBlock cases[] = {Input(kNaN), Input(kInf), Input(-kInf), Input(0, kNaN), Input(0, kInf, kNaN, kNaN),
                                  Input(kNaN, kNaN, kNaN, kNaN)};
    for (const ControlBlock& c : cases) {
        auto tank = Make<CTank>({500, kGround, 500});
        tank->Values().ForwardSpeed = 0.05f;
        // Both speeds are set to values other than zero, so that a bad axis that got through would
        // show in the position or the heading. With a rate of zero the checks could pass for the
        // wrong reason.
        tank->Values().BodyTurnSpeed = 100;
        tank->Steps(c, 20);
        EXPECT_EQ(tank->GetPosition().x, 500.0f);
        EXPECT_EQ(tank->GetPosition().z, 500.0f);
        EXPECT_EQ(tank->GetYaw(), 0);
        // A NaN kept in the speed or the position would spoil every later sum, so five ordinary
        // frames show that nothing of the bad input was stored.
        tank->Steps(Input(1.0f), 5);  // and drives on afterwards
        EXPECT_TRUE(std::isfinite(tank->GetPosition().z));
        EXPECT_GT(tank->GetPosition().z, 500.0f);
    }
}

// The rate is multiplied by the axis: 200 * 0.5 = 100 heading units in one frame. The tank starts
// above the ground so that one frame shows the fall beginning with 0.01, and a hundred more let it
// land exactly on the ground height.
TEST_F(GroundVehicleTest, HullTurnsByItsRateAndStaysLevelOnTheGround) {
    auto tank = Make<CTank>({500, 5.0f, 500});
    tank->Values().BodyTurnSpeed = 200;
    tank->Step(Input(0, 0.5f));
    EXPECT_EQ(tank->GetYaw(), 100);
    EXPECT_FLOAT_EQ(tank->GetPosition().y, 4.99f);  // gravity, not yet on the ground
    tank->Steps(Input(), 100);
    EXPECT_EQ(tank->GetPosition().y, kGround);
    EXPECT_EQ(tank->IsOnGround(), 1);
    EXPECT_FLOAT_EQ(tank->GetUp().y, 1.0f);
}

// The hull's heading runs on past the ends of the i32 range for every kind.
TEST_F(GroundVehicleTest, TheHeadingRunsOnPastTheEndsOfItsRange) {
    for (const Kind& kind : kKinds) {
        for (const unit_test::HeadingCase& c : unit_test::kHeadingCases) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(c.start));
            CGroundVehicle* unit = kind.make(*this, models, &map);
            // MoveTo puts the heading next to an end of the range. Two frames of 300 times the
            // turn axis then carry it on, so the second frame starts from the heading the first
            // one stored. Signed overflow is undefined in C++, so the addition must not rely on a
            // plain int32_t sum.
            unit->MoveTo(unit->GetPosition(), c.start, 0);
            unit->GetParam()->BodyTurnSpeed = 300;
            const ControlBlock turning = Input(0, c.turn);
            for (int frame = 0; frame < 2; ++frame) {
                unit->SetControl(&turning);
                unit->Update();
            }
            EXPECT_EQ(unit->GetYaw(), c.after);
            unit->Release();
        }
    }
}

// The turret turns 0.02 rad a frame at full input. After 315 frames that is 6.3, just past 2 pi
// (6.2831855), so a full turn is taken off and about 0.0168 remains; to the left it is the same
// with a minus sign.
TEST_F(GroundVehicleTest, TurretWrapsWithinTwoPi) {
    struct Case {
        const char* name;
        float strafe;
        int frames;
        float angle;
    };
    const Case cases[] = {{"right once", 1.0f, 1, 0.02f},
                          {"right 315 frames", 1.0f, 315, 6.3f - 6.2831855f},
                          {"left 315 frames", -1.0f, 315, -(6.3f - 6.2831855f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tank = Make<CTank>({500, kGround, 500});
        // The turret frame has to be loaded first: without one the angle stays at 0, whatever the
        // input.
        ASSERT_TRUE(tank->LoadFrameInfo("Data\\Unit\\Tank.PRM"));
        auto truck = Make<CWheelVehicle>({500, kGround, 500});
        ASSERT_TRUE(truck->LoadFrameInfo("Data\\Unit\\Wheel.PRM"));
        tank->Steps(Input(0, 0, 0, c.strafe), c.frames);
        truck->Steps(Input(0, 0, 0, c.strafe), c.frames);
        // The tolerance leaves room for the rounding that builds up over 315 float additions, yet
        // is far smaller than the 0.0168 that is left after the wrap.
        EXPECT_NEAR(tank->GetTurretAngle(), c.angle, 1e-3f);
        EXPECT_NEAR(truck->GetTurretAngle(), c.angle, 1e-3f);
    }
}

TEST_F(GroundVehicleTest, TurretFrameFollowsTheAngleAndIsTheAimWithoutOneTheModel) {
    auto tank = Make<CTank>({500, kGround, 500});
    ASSERT_TRUE(tank->LoadFrameInfo("Data\\Unit\\Tank.PRM"));
    // The addresses are compared, not the values: the aim is the turret frame's own matrix, so it
    // follows the frame without being fetched again.
    EXPECT_EQ(tank->GetAimMatrix(), &tank->Frame(1)->GetWorldMatrix());
    tank->Steps(Input(0, 0, 0, 1.0f), 79);  // 1.58 rad: the turret looks along +x
    // Element (3, 1) is close to 1 in size only when the turret has turned a quarter: sin(1.58) is
    // about 0.99996. The sign is dropped, so this check does not tell left from right.
    EXPECT_NEAR(std::fabs(tank->GetAimMatrix()->Get(3, 1)), 1.0f, 1e-3f);

    auto truck = Make<CWheelVehicle>({500, kGround, 500});
    ASSERT_TRUE(truck->LoadFrameInfo("Data\\Unit\\NoTurret.PRM"));
    truck->Steps(Input(0, 0, 0, 1.0f), 10);
    EXPECT_EQ(truck->GetTurretAngle(), 0.0f);
    EXPECT_EQ(truck->GetAimMatrix(), truck->GetModel()->GetWorldMatrix());
}

TEST_F(GroundVehicleTest, TracksScrollInSteps) {
    auto tank = Make<CTank>({500, kGround, 500});
    // The scroll grows by 2 a frame and returns to 0 where it would reach 12, so one round takes
    // six frames. The seventh value shows the second round starting like the first.
    const int32_t expected[] = {2, 4, 6, 8, 10, 0, 2};
    for (int32_t scroll : expected) {
        tank->Step(Input(1.0f));
        EXPECT_EQ(tank->GetTrackScroll(), scroll);
    }
}

TEST_F(GroundVehicleTest, TrackedVehicleGunStaysBetweenMinusPointTwoAndZero) {
    auto apc = Make<CCaterpillarVehicle>({500, kGround, 500});
    ASSERT_TRUE(apc->LoadFrameInfo("Data\\Unit\\Tank.PRM"));
    // Thirty frames are enough to run into the limit in either direction. The second half starts
    // from -0.2, so reaching exactly 0 also shows that the gun comes back over its whole range and
    // stops at the upper limit.
    apc->Steps(Input(0, 0, -1.0f), 30);
    EXPECT_FLOAT_EQ(apc->GetGunElevation(), -0.2f);
    apc->Steps(Input(0, 0, 1.0f), 30);
    EXPECT_EQ(apc->GetGunElevation(), 0.0f);
}

TEST_F(GroundVehicleTest, WeaponSelectionAndTrigger) {
    auto tank = Make<CTank>({500, kGround, 500});
    ASSERT_TRUE(tank->LoadFrameInfo("Data\\Unit\\Tank.PRM"));
    CountingWeapon gun, mg, rocket;
    tank->Arm(6, &gun);
    tank->Arm(7, &mg);
    tank->Arm(9, &rocket);
    EXPECT_EQ(gun.GetOwner(), tank.get());
    // Slot 6 is the one slot the frame information puts on a frame, so a weapon in slot 7 is
    // accepted but has no mount frame.
    EXPECT_EQ(gun.GetMountFrame(), tank->Frame(1));
    EXPECT_EQ(mg.GetMountFrame(), nullptr);

    ControlBlock c = Input();
    // Two slots are asked for at once and the lower one, 7, wins. The choice is made before the
    // trigger is handled, so the weapon fires in the same frame in which it was selected.
    c.WeaponSelect[7] = c.WeaponSelect[9] = 1;
    c.Fire = 1;
    tank->Step(c);
    EXPECT_EQ(tank->GetSelectedWeapon(), 7);
    EXPECT_EQ(mg.GetReady(), kWeaponRaised);
    EXPECT_EQ(gun.GetReady(), kWeaponStowed);
    EXPECT_EQ(rocket.GetReady(), kWeaponStowed);
    EXPECT_EQ(mg.pulls, 1);
    EXPECT_EQ(gun.pulls + rocket.pulls, 0);
    EXPECT_EQ(gun.updates, 1);  // every weapon steps each frame

    // A selection holds only while its input is given. With no slot asked for, the selection falls
    // back to -1, the weapon is stowed and the trigger reaches nothing, so the total of pulls
    // stays at the 1 from the frame before.
    c = Input();
    c.Fire = 1;
    tank->Step(c);
    EXPECT_EQ(tank->GetSelectedWeapon(), -1);
    EXPECT_EQ(mg.GetReady(), kWeaponStowed);
    EXPECT_EQ(mg.pulls + gun.pulls + rocket.pulls, 1);
}

TEST_F(GroundVehicleTest, NextWeaponRunsThroughTheBodySlotsWithoutWrapping) {
    auto truck = Make<CWheelVehicle>({500, kGround, 500});
    CountingWeapon a, b;
    truck->Arm(6, &a);
    truck->Arm(8, &b);
    struct Case {
        int32_t selected;
        int32_t next;
    };
    // From -1 the search finds the first armed slot, 6; from 6 it skips the empty slot 7 and finds
    // 8; from 8 and from the empty slot 10 nothing follows, which gives -1. NextWeapon only
    // reports the slot and leaves the selection as it was.
    for (Case c : {Case{-1, 6}, Case{6, 8}, Case{8, -1}, Case{10, -1}}) {
        truck->Select(c.selected);
        EXPECT_EQ(truck->NextWeapon(), c.next) << c.selected;
        EXPECT_EQ(truck->GetSelectedWeapon(), c.selected);
    }
}

// A tank or tracked vehicle of the type and number destroyed, then three frames with drive
// input.
template <class T>
void ExpectWreck(std::unique_ptr<Rig<T>, void (*)(Rig<T>*)> vehicle, int32_t type, int32_t reg, bool alive) {
    // The vehicle must come in at height 3 and z 500, because the checks below compare with these
    // numbers. The type and number are set before Kill, as they decide whether the wreck stays
    // alive.
    vehicle->Identity(type, reg);
    ASSERT_TRUE(vehicle->LoadFrameInfo("Data\\Unit\\Tank.PRM"));
    auto* effect = new unit_test::CountingEffect;
    // This reference belongs to the test and lasts until the Release below, so the counters can
    // still be read whatever the vehicle does with its own.
    effect->AddRef();
    vehicle->SetKillEffect(effect);
    CountingWeapon gun;
    vehicle->Arm(6, &gun);
    vehicle->Kill();
    for (int frame = 1; frame <= 3; ++frame) {
        vehicle->Step(Input(1.0f));
        EXPECT_EQ(vehicle->IsAlive(), alive) << frame;
    }
    EXPECT_EQ(vehicle->GetState(), CGroundVehicle::kDestroyed);
    EXPECT_EQ(vehicle->GetDurability(), 0);
    EXPECT_EQ(vehicle->GetLifeRatio(), 0.0f);
    EXPECT_EQ(vehicle->GetPosition().z, 500.0f);  // no drive
    // The fall speed grows by 0.01 a frame, so three frames make 0.01 + 0.02 + 0.03 = 0.06.
    EXPECT_NEAR(vehicle->GetPosition().y, 3.0f - 0.06f, 1e-5f);  // still falling
    // State 5 is the destruction range of layout A, the one that ends at 410. All three channels
    // are switched to it, and it plays at twice the normal speed.
    for (int channel = 0; channel < 3; ++channel) EXPECT_EQ(vehicle->GetChannelState(channel), 5);
    EXPECT_EQ(vehicle->GetModel()->GetAnimationSpeed(1), 2.0f);
    EXPECT_EQ(vehicle->GetModel()->GetAnimationEnd(3), 410.0f);
    EXPECT_EQ(effect->starts, 1);
    EXPECT_EQ(effect->attachedTo, vehicle->GetModel()->GetFirstFrame());
    // The effect starts in the first of the three frames and is updated in the two that follow.
    // The gun's trigger is released once, but the gun itself is updated in all three.
    EXPECT_EQ(effect->updates, 2);
    EXPECT_EQ(gun.releases, 1);
    EXPECT_EQ(gun.updates, 3);
    effect->Release();

    // Given durability again (and switched on): back to the rest pose.
    vehicle->SetDurability(500);
    // Durability alone is not enough for a wreck that was switched off: the step of a switched-off
    // tank with durability left does nothing.
    vehicle->SetAlive(true);
    vehicle->Step(Input());
    EXPECT_EQ(vehicle->GetChannelState(0), 0);
    EXPECT_EQ(vehicle->GetModel()->GetAnimationSpeed(1), 1.0f);
}

// Only type 2 with number 1 stays alive. The type 2 vehicle with number 0 and the type 4 vehicle
// with number 1 are both switched off, so neither the type nor the number decides it alone.
TEST_F(GroundVehicleTest, DestroyedVehiclesAndTheirWrecks) {
    {
        SCOPED_TRACE("tank");
        ExpectWreck(Make<CTank>({500, 3.0f, 500}), kUnitTank, 0, false);
    }
    {
        SCOPED_TRACE("tracked vehicle of type 2, number 0");
        ExpectWreck(Make<CCaterpillarVehicle>({500, 3.0f, 500}), kUnitCaterpillar, 0, false);
    }
    {
        SCOPED_TRACE("tracked vehicle of type 2, number 1: stays alive");
        ExpectWreck(Make<CCaterpillarVehicle>({500, 3.0f, 500}), kUnitCaterpillar, 1, true);
    }
    {
        SCOPED_TRACE("anti-air vehicle of type 4, number 1");
        ExpectWreck(Make<CCaterpillarVehicle>({500, 3.0f, 500}), kUnitTrackedCarrier, 1, false);
    }
}

TEST_F(GroundVehicleTest, WheeledWreckOnlyUpdatesItsWeaponsOnceItsAnimationEnds) {
    auto truck = Make<CWheelVehicle>({500, 3.0f, 500});
    ASSERT_TRUE(truck->LoadFrameInfo("Data\\Unit\\Wheel.PRM"));  // destruction range 400-404
    auto* effect = new unit_test::CountingEffect;
    truck->SetKillEffect(effect);
    CountingWeapon gun;
    truck->Arm(6, &gun);
    truck->Kill();
    EXPECT_FALSE(truck->IsAlive());
    truck->Step(Input());
    EXPECT_EQ(truck->GetState(), CGroundVehicle::kDestroyed);
    // State 3 is the destruction range of layout B. It plays at normal speed, unlike the wrecks
    // that use layout A.
    EXPECT_EQ(truck->GetChannelState(0), 3);
    EXPECT_EQ(truck->GetChannelState(1), 3);
    EXPECT_EQ(effect->starts, 1);
    EXPECT_EQ(effect->attachedTo, nullptr);  // started at the model's centre
    EXPECT_EQ(truck->GetModel()->GetAnimationSpeed(1), 1.0f);
    // The range is 4 long and plays at 1 a frame, so ten more frames run well past its end. From
    // then on the height must stay the same while the weapons are still updated each frame.
    truck->Steps(Input(), 10);
    const CVector3 rest = truck->GetPosition();
    const int updates = gun.updates;
    truck->Steps(Input(), 5);
    EXPECT_EQ(truck->GetPosition().y, rest.y);  // no more falling
    EXPECT_EQ(gun.updates, updates + 5);
    // One frame, then ten, then five make 16. The tank and tracked wrecks release the trigger only
    // once.
    EXPECT_EQ(gun.releases, 16);  // released at the start of every destroyed frame
}

TEST_F(GroundVehicleTest, SwitchedOffVehicleDoesNothing) {
    auto tank = Make<CTank>({500, 3.0f, 500});
    // The tank still has its durability, so this is not a wreck: no gravity, no turn and no change
    // of state, and -1 is neither driving nor idling.
    tank->SetAlive(false);
    tank->Step(Input(1.0f, 1.0f));
    EXPECT_EQ(tank->GetPosition().y, 3.0f);
    EXPECT_EQ(tank->GetYaw(), 0);
    EXPECT_EQ(tank->GetState(), -1);
}

TEST_F(GroundVehicleTest, FrameInformationFiles) {
    std::vector<int32_t> versionTwo = TankFrameInfo(1);
    versionTwo[0] = 2;
    folder.WriteFrameInfo("V2.PRM", versionTwo);
    std::vector<int32_t> shortFile = TankFrameInfo(1);
    // The value dropped is the last mount's, so the file is one number short of layout A. It still
    // loads, and slot 6 is read as usual.
    shortFile.pop_back();
    folder.WriteFrameInfo("Short.PRM", shortFile);
    folder.WriteFrameInfo("Far.PRM", TankFrameInfo(99));
    struct Case {
        const char* file;
        bool loads;
        bool turret;
    };
    // A wrong version or an absent file leaves the vehicle as it was, with no frames and a start
    // of 0. A turret index of 99 lies beyond the model's frames: the file counts as loaded, but
    // the turret stays null.
    for (Case c : {Case{"Tank.PRM", true, true}, Case{"V2.PRM", false, false}, Case{"Short.PRM", true, true},
                   Case{"Missing.PRM", false, false}, Case{"Far.PRM", true, false}}) {
        SCOPED_TRACE(c.file);
        auto tank = Make<CTank>({500, kGround, 500});
        EXPECT_EQ(tank->LoadFrameInfo((std::string("Data\\Unit\\") + c.file).c_str()), c.loads);
        EXPECT_EQ(tank->GetTurretFrame() != nullptr, c.turret);
        EXPECT_EQ(tank->GetWeaponFrame(6) != nullptr, c.loads);
        EXPECT_EQ(tank->GetAnimStart(2), c.loads ? 200 : 0);
    }
}

}  // namespace

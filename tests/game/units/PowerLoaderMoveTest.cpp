// The power loader's movement: walking in eight directions, turning, the dash and its
// cool-down, the dash in place and its end with or without a model, falling, steep ground, a
// switched-off loader, input axes that are not numbers, and the frame-information file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "game/battle/ControlBlock.h"
#include "game/data/ByteCodec.h"
#include "game/battle/MissionData.h"
#include "game/units/UnitMgr.h"
#include "tests/game/units/LoaderTestSupport.h"
#include "tests/game/units/UnitTestSupport.h"

using namespace loader_test;

namespace {

constexpr float kWalk = 0.3f;
constexpr float kBack = 0.1f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class LoaderMoveTest : public LoaderFixture {};

struct WalkCase {
    float forward, strafe;
    int32_t direction;
    float dz, dx;  // along the front (+z) and the right (+x) axes at heading 0
};

TEST_F(LoaderMoveTest, WalkingFollowsTheAxesInEightDirections) {
    const WalkCase cases[] = {
        {1, 1, 2, kWalk * 1 * 0.707f, kWalk * 1 * 0.707f},
        {1, -1, 8, kWalk * 1 * 0.707f, kWalk * -1 * 0.707f},
        {1, 0, 1, kWalk, 0},
        {0.5f, 0, 1, kWalk * 0.5f, 0},
        {-1, 1, 4, kBack * -1 * 0.707f, kBack * 1 * 0.707f},
        {-1, -1, 6, kBack * -1 * 0.707f, kBack * -1 * 0.707f},
        {-1, 0, 5, -kBack, 0},
        {0, 1, 3, 0, kWalk},
        {0, -1, 7, 0, -kWalk},
        {0, 0, 0, 0, 0},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "forward " << c.forward << " strafe " << c.strafe);
        TestLoader& l = MakeLoader(kStart, kWalk, kBack);
        Step(Axes(c.forward, c.strafe));
        EXPECT_EQ(l.MoveDirection, c.direction);
        EXPECT_NEAR(l.Position.x, kStart.x + c.dx, 1e-4);
        EXPECT_NEAR(l.Position.z, kStart.z + c.dz, 1e-4);
        EXPECT_EQ(l.Position.y, 0.0f);
        EXPECT_NEAR(l.GetSpeed(), std::sqrt(c.dx * c.dx + c.dz * c.dz), 1e-3);
        EXPECT_TRUE(l.IsOnGround());
    }
}

TEST_F(LoaderMoveTest, WalkingHasNoAccelerationAndFollowsTheHeading) {
    TestLoader& l = MakeLoader(kStart);
    Steps(Axes(1, 0), 120);
    EXPECT_NEAR(l.Position.z, kStart.z + 120 * kWalk, 1e-2);
    EXPECT_NEAR(l.Position.x, kStart.x, 1e-4);
    Step(Axes(0, 0));
    EXPECT_EQ(l.GetSpeed(), 0.0f);
    // A quarter turn: forward is +x.
    TestLoader& turned = MakeLoader(kStart);
    turned.SetPlace(kStart, 16384);
    Steps(Axes(1, 0), 10);
    EXPECT_NEAR(turned.Position.x, kStart.x + 10 * kWalk, 1e-3);
    EXPECT_NEAR(turned.Position.z, kStart.z, 1e-3);
}

TEST_F(LoaderMoveTest, TurningTruncatesTheRateTimesTheInput) {
    const struct {
        float turn;
        int32_t rate, delta;
    } cases[] = {{0.001f, 300, 0}, {-0.5f, 300, -150}, {1.0f, 300, 300}, {0.999f, 400, 399}, {-1.0f, 400, -400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turn);
        TestLoader& l = MakeLoader(kStart, kWalk, kBack, c.rate);
        Step(Axes(0, 0, c.turn));
        EXPECT_EQ(l.YawDelta, c.delta);
        Step(Axes(0, 0, c.turn));
        EXPECT_EQ(l.Yaw, 2 * c.delta);
    }
}

// The heading is a plain i32 that turning never wraps to one turn: it runs on past the ends of
// the i32 range as two's complement does, and the model shows the heading it stands for.
TEST_F(LoaderMoveTest, TheHeadingRunsOnPastTheEndsOfItsRange) {
    for (const unit_test::HeadingCase& c : unit_test::kHeadingCases) {
        SCOPED_TRACE(c.start);
        TestLoader& l = MakeLoader(kStart);
        l.SetPlace(kStart, c.start);
        Steps(Axes(0, 0, c.turn), 2);
        EXPECT_EQ(l.Yaw, c.after);
        const double turned = double(uint32_t(c.after) & 0xFFFFu) / 65536.0 * 2.0 * M_PI;
        EXPECT_NEAR(l.GetFront().x, std::sin(turned), 1e-3);
        EXPECT_NEAR(l.GetFront().z, std::cos(turned), 1e-3);
    }
}

TEST_F(LoaderMoveTest, DashWaitsForItsCooldownAndNeedsASideInput) {
    TestLoader& l = MakeLoader(kStart);
    ControlBlock dash = Axes(0, 1);
    dash.Dash = 1;
    Steps(dash, 179);  // the first 180 frames: no dash
    EXPECT_EQ(l.State, 0);
    EXPECT_EQ(l.DashCooldown, 179u);
    ControlBlock still;
    still.Dash = 1;  // no side input: ignored, the cool-down keeps counting
    Steps(still, 5);
    EXPECT_EQ(l.State, 0);
    EXPECT_EQ(l.DashCooldown, 180u);
    Steps(Axes(0, 1), 100);
    EXPECT_EQ(l.DashCooldown, 180u);  // never beyond
    Step(dash);
    EXPECT_EQ(l.State, 4);
    EXPECT_EQ(l.DashCooldown, 1u);  // reset, then counted in the same frame
}

// A dash moves 0.4 a frame to the side of the direction walked before it, until the legs'
// dash range has run out; starting from standing or a straight walk it plays in place.
TEST_F(LoaderMoveTest, DashMovesSidewaysByTheDirectionBeforeIt) {
    const struct {
        float forward, strafe;
        int32_t direction;
        float side;
    } cases[] = {{0, 1, 3, 0.4f}, {0, -1, 7, -0.4f}, {1, 1, 2, 0.4f}, {-1, -1, 6, -0.4f},
                 {1, 0, 1, 0.0f}, {-1, 0, 5, 0.0f}, {0, 0, 0, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        TestLoader& l = MakeLoader(kStart);
        l.DashCooldown = 180;
        Step(Axes(c.forward, c.strafe));
        ASSERT_EQ(l.MoveDirection, c.direction);
        const CVector3 before = l.Position;
        ControlBlock dash = Axes(0, 1);  // any side input asks for the dash
        dash.Dash = 1;
        int frames = 0;
        Step(dash);
        while (l.State == 4 && frames < 200) {
            ++frames;
            Step(Axes(0, 0));
        }
        ++frames;  // the frame that asked for it
        EXPECT_EQ(l.State, 0);
        EXPECT_EQ(l.MoveDirection, 0);
        EXPECT_EQ(frames, 23);  // 1-frame lead-in, 30 frames of range at 1.5, the end frame
        EXPECT_NEAR(l.Position.x - before.x, c.side * float(frames), 1e-3);
        EXPECT_NEAR(l.Position.z, before.z, 1e-3);
    }
}

// A dash ends when the legs' range has run out; without a model no channel ever gets there,
// so the dash ends as soon as its range would start playing.
TEST_F(LoaderMoveTest, ADashEndsWithAndWithoutAModel) {
    for (bool withModel : {true, false}) {
        SCOPED_TRACE(withModel ? "with the model" : "without a model");
        TestLoader* l = &MakeLoader(kStart);
        if (!withModel) {
            const UnitSpec spec = l->Spec;
            loader = std::make_unique<TestLoader>();
            loader->Attach(nullptr, map.get());
            loader->Spec = spec;
            loader->Spec.MaxDurability = 1000;
            loader->SetDurability(1000);
            loader->CopySpeedsFromSpec();
            loader->SetPlace(kStart);
            l = loader.get();
        }
        Step(Axes(0, 1));  // walking to the right
        l->DashCooldown = TestLoader::kDashCooldown;
        const CVector3 before = l->Position;
        ControlBlock dash = Axes(0, 1);
        dash.Dash = 1;
        Step(dash);
        ASSERT_EQ(l->State, TestLoader::kDashState);
        int frames = 1;
        while (l->State == TestLoader::kDashState && frames < 400) {
            Step(Axes(0, 0));
            ++frames;
        }
        EXPECT_NE(l->State, TestLoader::kDashState) << "still dashing after " << frames << " frames";
        if (withModel) { EXPECT_GT((l->Position - before).Length(), 1.0f) << "it dashed"; }
    }
}

TEST_F(LoaderMoveTest, FallingLosesTwiceTheVerticalSpeedAndLands) {
    TestLoader& l = MakeLoader(CVector3(500, 10, 500));
    Step(Axes(0, 0));
    EXPECT_NEAR(l.Position.y, 10.0f - 0.02f, 1e-5);
    EXPECT_NEAR(l.VerticalSpeed, -0.01f, 1e-7);
    EXPECT_FALSE(l.IsOnGround());
    Step(Axes(0, 0));
    EXPECT_NEAR(l.Position.y, 10.0f - 0.06f, 1e-5);
    int frames = 2;
    while (!l.IsOnGround() && frames < 1000) {
        Step(Axes(0, 0));
        ++frames;
    }
    EXPECT_EQ(l.Position.y, 0.0f);
    EXPECT_EQ(l.VerticalSpeed, 0.0f);
    EXPECT_LT(frames, 40);  // 10 units at twice the speed: about 31 frames
}

TEST_F(LoaderMoveTest, SteepGroundPushesTheLoaderBack) {
    // Flat until x = 520, then a wall of ground rising 8 units per 4.
    LoadMap([](int32_t, int32_t col) { return uint16_t(col <= 130 ? 0 : (col - 130) * 8); });
    TestLoader& l = MakeLoader(CVector3(510, 0, 500));
    Steps(Axes(0, 1), 200);  // strafing right, toward +x
    EXPECT_LT(l.Position.x, 524.0f);
    EXPECT_LT(l.Position.y, 10.0f);
}

TEST_F(LoaderMoveTest, AimPitchStaysWithinItsLimits) {
    TestLoader& l = MakeLoader(kStart);
    ControlBlock up;
    up.Pitch = 1.0f;
    Steps(up, 100);
    EXPECT_FLOAT_EQ(l.AimPitch, 0.75f);
    ControlBlock down;
    down.Pitch = -1.0f;
    Steps(down, 200);
    EXPECT_FLOAT_EQ(l.AimPitch, -1.0f);
}

TEST_F(LoaderMoveTest, ASwitchedOffLoaderHangsInPlace) {
    TestLoader& l = MakeLoader(CVector3(500, 10, 500));
    RecordingWeapon gun(1);
    l.SetWeapon(0, &gun);
    l.Alive = 0;
    Steps(Axes(1, 1), 10);
    EXPECT_EQ(l.Position.y, 10.0f);
    EXPECT_EQ(l.Position.z, 500.0f);
    EXPECT_EQ(gun.updates, 0);
}

// Axes that are not numbers count as 0: the loader neither moves nor turns, and its position
// stays a number.
TEST_F(LoaderMoveTest, AxesThatAreNotNumbersCountAsZero) {
    const struct {
        const char* name;
        ControlBlock control;
    } cases[] = {
        {"forward NaN", Axes(kNaN, 0)},
        {"strafe +inf", Axes(0, kInf)},
        {"turn -inf", Axes(0, 0, -kInf)},
        {"all NaN", Axes(kNaN, kNaN, kNaN)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestLoader& l = MakeLoader(kStart);
        ControlBlock control = c.control;
        control.Pitch = kNaN;
        Steps(control, 30);
        EXPECT_EQ(l.Position.x, kStart.x);
        EXPECT_EQ(l.Position.z, kStart.z);
        EXPECT_EQ(l.Yaw, 0);
        EXPECT_TRUE(std::isfinite(l.GetControl().Forward) && std::isfinite(l.GetControl().Strafe));
        Steps(Axes(1, 0), 10);  // and walks on afterwards
        EXPECT_GT(l.Position.z, kStart.z);
        EXPECT_TRUE(std::isfinite(l.Position.x) && std::isfinite(l.Position.y));
    }
}

TEST_F(LoaderMoveTest, FrameInformationNamesRangesFramesAndMounts) {
    TestLoader& l = MakeLoader(kStart);
    EXPECT_EQ(l.AnimStart[1], 40);
    EXPECT_EQ(l.AnimEnd[14], 590);
    EXPECT_EQ(l.StepFrames[0], 70);
    EXPECT_EQ(l.StepFrames[1], 41);
    EXPECT_EQ(l.StepFrames[2], 111);
    EXPECT_EQ(l.StepFrames[3], 146);
    EXPECT_EQ(l.GetUpperBodyFrame(), l.GetModel()->GetFrame(loader_model::kUpperBodyFrame));
    EXPECT_EQ(l.GetLegFrame(), l.GetModel()->GetFrame(loader_model::kLegsFrame));
    EXPECT_EQ(l.GetWeaponFrame(10), l.GetModel()->GetFrame(loader_model::kFirstMountFrame + 10));

    // Outside input: another version fails and changes nothing; a short file sets what it
    // holds; negative or unknown frame positions name no frame.
    const std::string good = LoaderFrameInfo();
    folder.Write("Data/Unit/Short.PRM", good.substr(0, 191));
    EXPECT_TRUE(l.LoadFrameInfo("Data\\Unit\\Short.PRM"));
    EXPECT_EQ(l.GetWeaponFrame(10), nullptr);
    EXPECT_EQ(l.GetWeaponFrame(9), l.GetModel()->GetFrame(loader_model::kFirstMountFrame + 9));
    std::string other = good;
    other[0] = 2;
    folder.Write("Data/Unit/Other.PRM", other);
    EXPECT_FALSE(l.LoadFrameInfo("Data\\Unit\\Other.PRM"));
    EXPECT_FALSE(l.LoadFrameInfo("Data\\Unit\\Missing.PRM"));
    EXPECT_NE(l.GetUpperBodyFrame(), nullptr);

    CByteWriter out;
    out.I32(1);
    for (int i = 0; i < 34; ++i) out.I32(i == 1 ? INT32_MAX : 5);
    out.I32(-7);       // upper body: none
    out.I32(100000);   // legs: past the frame list
    for (int i = 0; i < 11; ++i) out.I32(-1);
    folder.Write("Data/Unit/Odd.PRM", out.Data());
    EXPECT_TRUE(l.LoadFrameInfo("Data\\Unit\\Odd.PRM"));
    EXPECT_EQ(l.GetUpperBodyFrame(), nullptr);
    EXPECT_EQ(l.GetLegFrame(), nullptr);
    EXPECT_EQ(l.GetWeaponFrame(0), nullptr);
    EXPECT_EQ(l.StepFrames[0], INT32_MAX);
    Steps(Axes(1, 1), 30);  // walks and animates without its frames
    EXPECT_GT(l.Position.z, kStart.z);
}

}  // namespace

namespace {

// The unit manager builds a power loader from the unit list: its speeds, model, frames and
// grip frames (for the keys that have them).
TEST(LoaderCreation, TheUnitManagerBuildsALoaderFromTheList) {
    unit_test::UnitFolder folder;
    folder.WriteUnitList({}, {});
    CModelCache image;
    FillLoaderModel(image);
    ASSERT_TRUE(WriteModelImage(folder.Path() / "Data" / "Unit" / "PL_Guardian.yxf", image));
    folder.Write("Data/Unit/PL_Guardian.PRM", LoaderFrameInfo());
    CModelMgr models{nullptr};
    UnitMgr mgr(UnitMgrLinks{.models = &models, .baseDirectory = "."});
    UnitSetup setup = unit_test::MakeSetup(kUnitPowerLoader, 0, {500, 0, 500});
    auto* loader = dynamic_cast<CPowerLoader*>(mgr.CreateUnit(&setup));
    ASSERT_NE(loader, nullptr);
    EXPECT_NEAR(loader->GetWalkSpeed(), 60.0f * 1000.0f / 216000.0f, 1e-6);
    EXPECT_NEAR(loader->GetBackSpeed(), 30.0f * 1000.0f / 216000.0f, 1e-6);
    EXPECT_EQ(loader->GetState(), 0);
    EXPECT_EQ(loader->GetSelectedWeapon(), -1);
    ASSERT_NE(loader->GetModel(), nullptr);
    EXPECT_EQ(loader->GetUpperBodyFrame(), loader->GetModel()->GetFrame(loader_model::kUpperBodyFrame));
    ASSERT_NE(loader->GetGripFrame(0), nullptr);
    EXPECT_EQ(loader->GetGripFrame(0)->GetId(), 351);
    EXPECT_EQ(loader->GetGripFrame(1)->GetId(), 352);
    loader->Update();  // no map: walks on the plane y = 0
    EXPECT_EQ(loader->GetPosition().y, 0.0f);
}

}  // namespace

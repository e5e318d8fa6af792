// The power loader against faces that lean back, input axes that are not numbers, a dash
// without a model and the crew's sniping skill on the rounds the rifle fires.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "game/weapons/RifleBullet.h"
#include "tests/game/units/LeaningWallFixture.h"
#include "tests/game/units/LoaderTestSupport.h"

using namespace loader_test;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using LeaningFaceTest = LeaningWallFixture;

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

// Axes that are not numbers count as 0: the loader neither moves nor turns, and its position
// stays a number.
TEST_F(LoaderFixture, AxesThatAreNotNumbersCountAsZero) {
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

// A dash ends when the legs' range has run out; without a model no channel ever gets there,
// so the dash ends as soon as its range would start playing.
TEST_F(LoaderFixture, ADashEndsWithAndWithoutAModel) {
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

// The sniping skill scales what the rifle's rounds deal, not only the rifle's figure.
TEST_F(LoaderFixture, TheSnipingSkillScalesWhatTheRifleDeals) {
    const struct {
        int32_t weaponType;
        float factor;
        int32_t dealt;
    } cases[] = {{4, 1.2f, 120}, {4, 0.8f, 80}, {4, 1.0f, 100}, {0, 1.2f, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.weaponType << ", factor " << c.factor);
        TestLoader& l = MakeLoader(kStart);
        RecordingWeapon rifle(c.weaponType, 0, 10);
        auto* pool = new CRifleBullet(nullptr);
        BulletSetup setup;
        setup.EntryCount = 1;
        setup.Damage = rifle.GetData().AttackPower;
        setup.Weapon = &rifle;
        pool->Configure(setup, nullptr);
        rifle.SetBulletPool(pool);
        l.SetWeapon(1, &rifle);
        const float factors[kCrewSkills] = {1, 1, 1, c.factor, 1, 1};
        l.ApplyCrewSkill(factors);
        EXPECT_EQ(rifle.GetData().AttackPower, c.dealt);
        EXPECT_EQ(pool->GetDamage(), c.dealt);
        l.SetWeapon(1, nullptr);
    }
}

}  // namespace

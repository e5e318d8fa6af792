// The map's light angles are read back from the light's direction, (sin a cos b, -sin b,
// cos a cos b) of the 16-bit angles the light was turned by: a in (-pi, pi], b in [-pi/2, pi/2].
#include "BattleMapFixture.h"

#include "tests/engine/render/context/ContextFixture.h"

#include <limits>
#include <memory>

namespace {

class LightAnglesTest : public BattleMapFixture {
protected:
    void SetUp() override {
        BattleMapFixture::SetUp();
        ASSERT_TRUE(gfx.Initialize(ContextFixture::GameDesc()));
        lit = std::make_unique<CBattleMap>(gfx.context.get(), nullptr, "");
        WriteFlatTerrain();
    }
    void TearDown() override {
        lit.reset();
        BattleMapFixture::TearDown();
    }

    ContextFixture gfx;
    std::unique_ptr<CBattleMap> lit;
};

TEST_F(LightAnglesTest, TheAnglesComeBackFromTheLightsDirection) {
    const struct {
        float a, b;                  // set
        float expectA, expectB;      // read back
    } cases[] = {
        {0.5f, 0.5f, 0.49998f, 0.49998f},      // 5215 of 65536 turns
        {7.0f, 0.2f, 0.7168f, 0.19997f},       // a past a whole turn
        {0.7853982f, 0.7853982f, 0.7853f, 0.7853f},
        {-1.0f, -0.3f, -0.99998f, -0.29998f},
        {0.0f, 0.0f, 0.0f, 0.0f},
    };
    ASSERT_TRUE(lit->Load(data, false));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        lit->SetLightAngles(c.a, c.b);
        float a = 9.0f, b = 9.0f;
        lit->GetLightAngles(&a, &b);
        EXPECT_NEAR(a, c.expectA, 1e-4f);
        EXPECT_NEAR(b, c.expectB, 1e-4f);
    }
}

// The file's angles reach the light under the fixed palette too.
TEST_F(LightAnglesTest, TheFilesAnglesReachTheLight) {
    data.Environment().LightAngleA = 0.5f;
    data.Environment().LightAngleB = 7.0f;
    for (const bool fixedPalette : {false, true}) {
        ASSERT_TRUE(lit->Load(data, fixedPalette));
        float a = 0.0f, b = 0.0f;
        lit->GetLightAngles(&a, &b);
        EXPECT_NEAR(a, 0.49998f, 1e-4f);
        EXPECT_NEAR(b, 0.7168f, 1e-4f);
    }
    // Without a device there is no light, and no direction to read.
    ASSERT_TRUE(map.Load(data, false));
    float a = 1.0f, b = 1.0f;
    map.GetLightAngles(&a, &b);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
}

// An angle that is not a number turns the light by the angle 0, as the 16-bit angles take it;
// the largest finite angles are whole turns and a part of one.
TEST_F(LightAnglesTest, AnglesThatAreNotNumbersTurnTheLightByNone) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const struct {
        float a, b;
        float expectA, expectB;
    } cases[] = {
        {kNaN, kNaN, 0.0f, 0.0f},
        {kInf, 0.5f, 0.0f, 0.49998f},
        {0.5f, -kInf, 0.49998f, 0.0f},
        {0.7853982f, 0.7853982f, 0.7853f, 0.7853f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        data.Environment().LightAngleA = c.a;
        data.Environment().LightAngleB = c.b;
        CMapData read;
        ASSERT_TRUE(read.Decode(data.Encode()));
        ASSERT_TRUE(lit->Load(read, false));
        float a = 9.0f, b = 9.0f;
        lit->GetLightAngles(&a, &b);
        EXPECT_NEAR(a, c.expectA, 1e-4f);
        EXPECT_NEAR(b, c.expectB, 1e-4f);
    }
}

}  // namespace

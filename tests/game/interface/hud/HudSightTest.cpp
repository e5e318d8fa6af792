// The missile sight: the circle's points, the lock marker's travel and lock on arrival, the
// reach boundary, and what a frame behind the camera or a change of slot keeps.
#include <cmath>

#include "tests/game/interface/hud/HudFixture.h"

#include "game/interface/HudSight.h"

namespace hud_test {
namespace {

class HudSightTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        AddPlayer();
        launcher_ = Arm(2, 7, 500.0f);
        launcher_->AimAt(0, 0);  // screen (400, 300)
        enemy_ = AddUnit(theirs_, 0);
        Know(5, enemy_, 200.0f);
        MakeHud();
        sight_ = dynamic_cast<CHudSight*>(hud_->GetElement(2));
        ASSERT_NE(sight_, nullptr);
        player_->SetSelected(2);
    }
    // The enemy's centre at screen (400 + dx, 300 - dy), and the player's target.
    void PlaceTarget(float dx, float dy) {
        enemy_->SetPosition(dx, dy, 100.0f);
        player_->SetTarget(enemy_);
    }
    float ScreenX(float worldX) {
        CVector3 screen;
        const CVector3 point(worldX, 0.0f, 100.0f);
        EXPECT_TRUE(gfx_.context->GetCameraMgr()->WorldToScreen(&point, &screen, nullptr));
        return screen.x;
    }
    // The largest world x whose point projects to screen x exactly, and the next float,
    // which projects beyond it; found float by float.
    std::pair<float, float> WorldXEdge(float screenX) {
        float x = screenX - 400.0f;
        for (int i = 0; i < 256 && ScreenX(x) > screenX; ++i) x = std::nextafter(x, -1e9f);
        for (int i = 0; i < 256 && ScreenX(x) < screenX; ++i) x = std::nextafter(x, 1e9f);
        EXPECT_EQ(ScreenX(x), screenX);
        float beyond = std::nextafter(x, 1e9f);
        for (int i = 0; i < 256 && ScreenX(beyond) == screenX; ++i) x = beyond, beyond = std::nextafter(x, 1e9f);
        EXPECT_GT(ScreenX(beyond), screenX);
        return {x, beyond};
    }
    // The marker's shape from its first segment: a square's is level, a diamond's slopes.
    static bool IsDiamond(std::span<const ScreenVertex> marker) { return marker[0].y != marker[1].y; }

    AimedWeapon* launcher_ = nullptr;
    FakeUnit* enemy_ = nullptr;
    CHudSight* sight_ = nullptr;
};

TEST_F(HudSightTest, TheCircleHasEightPointsForEveryStepOfItsMidpointCircle) {
    EXPECT_EQ(sight_->GetScale(), 1.25f);
    EXPECT_EQ(sight_->GetRadius(), 212);
    EXPECT_EQ(sight_->GetCircleVertices().size(), 1208u) << "151 steps";
    hud_->Update();
    ASSERT_TRUE(sight_->IsCircleShown());
    for (const ScreenVertex& v : sight_->GetCircleVertices()) {
        const float r = std::hypot(v.x - 400.0f, v.y - 300.0f);
        ASSERT_NEAR(r, 212.0f, 1.0f) << v.x << ", " << v.y;
        ASSERT_EQ(v.color, CHudSight::kGreen);
        ASSERT_EQ(v.z, 0.99999f);
        ASSERT_EQ(v.rhw, 0.01f);
    }
    const struct {
        int32_t radius;
        size_t points;
    } circles[] = {{0, 8}, {1, 8}, {2, 16}, {212, 1208}};
    for (const auto& c : circles) EXPECT_EQ(CHudSight::MidpointCircle(c.radius).size(), c.points) << c.radius;
}

TEST_F(HudSightTest, TheLayoutPicksTheScaleAndLayoutsWithoutOneTakeLayoutOnes) {
    const struct {
        int32_t layout, radius;
    } cases[] = {{0, 170}, {1, 212}, {2, 272}, {3, 340}, {4, 212}, {-1, 212}};
    for (const auto& c : cases) {
        CHudSight sight(hud_.get(), launcher_);
        ASSERT_TRUE(sight.Init(c.layout));
        EXPECT_EQ(sight.GetRadius(), c.radius) << "layout " << c.layout;
    }
}

TEST_F(HudSightTest, TheMarkerTravelsTwoPixelsAFrameAndLocksOnArrival) {
    hud_->Update();  // no target yet: idle on the aim point
    EXPECT_FALSE(sight_->IsMarkerShown());
    EXPECT_EQ(sight_->GetMarkerX(), 400.0f);
    PlaceTarget(9.25f, 0.0f);  // screen (409.25, 300)
    const struct {
        float x;
        bool locked, diamond;
    } frames[] = {
        {402, false, false}, {404, false, false}, {406, false, false}, {408, false, false},
        // Less than 2 pixels left: on the target, still the square; the diamond from the next.
        {409.25f, true, false}, {409.25f, true, true}, {409.25f, true, true},
    };
    int frame = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << ++frame);
        hud_->Update();
        EXPECT_TRUE(sight_->IsMarkerShown());
        EXPECT_NEAR(sight_->GetMarkerX(), f.x, 0.01f);
        EXPECT_EQ(sight_->GetMarkerY(), 300.0f);
        EXPECT_EQ(sight_->IsLocked(), f.locked);
        const auto marker = sight_->GetMarkerVertices();
        EXPECT_EQ(IsDiamond(marker), f.diamond);
        EXPECT_EQ(marker[0].color, f.diamond ? CHudSight::kRed : CHudSight::kGreen);
    }
    // The diamond's top corner sits on the target point truncated to whole pixels.
    const auto diamond = sight_->GetMarkerVertices();
    EXPECT_EQ(diamond[0].x, 409.0f);
    EXPECT_EQ(diamond[0].y, 300.0f - 18.75f);

    PlaceTarget(200.0f, 0.0f);  // out of reach: idle again, on the aim point
    hud_->Update();
    EXPECT_FALSE(sight_->IsMarkerShown());
    EXPECT_FALSE(sight_->IsLocked());
    EXPECT_EQ(sight_->GetMarkerX(), 400.0f);
    EXPECT_TRUE(sight_->IsCircleShown());
}

TEST_F(HudSightTest, ReachEndsAtOneHundredSeventyPixelsAndTheWeaponsRange) {
    const auto [edge, beyond] = WorldXEdge(570.0f);
    const struct {
        const char* what;
        float worldX;
        bool target, listed;
        float distance, range;
        bool inReach;
    } cases[] = {
        {"exactly 170 pixels", edge, true, true, 200.0f, 500.0f, true},
        {"just beyond 170 pixels", beyond, true, true, 200.0f, 500.0f, false},
        {"range equal to the distance", 50.0f, true, true, 500.0f, 500.0f, true},
        {"range just short of the distance", 50.0f, true, true, 500.0f, 499.9f, false},
        {"the target is in no contact entry", 50.0f, true, false, 200.0f, 500.0f, false},
        {"no target", 50.0f, false, true, 200.0f, 500.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        enemy_->SetPosition(c.worldX, 0.0f, 100.0f);
        player_->SetTarget(c.target ? enemy_ : nullptr);
        Know(5, c.listed ? enemy_ : nullptr, c.distance);
        launcher_->GetData().Range = c.range;
        hud_->Update();
        EXPECT_EQ(sight_->IsMarkerShown(), c.inReach);
        hud_->Update();  // leaves the marker where it was when out of reach
        EXPECT_EQ(sight_->IsMarkerShown(), c.inReach);
    }
}

TEST_F(HudSightTest, TheLockOutlastsAFrameBehindTheCameraAndAChangeOfSlot) {
    Arm(0, 0);
    hud_.reset();
    MakeHud();
    sight_ = dynamic_cast<CHudSight*>(hud_->GetElement(2));
    ASSERT_NE(sight_, nullptr);
    PlaceTarget(1.0f, 0.0f);
    hud_->Update();
    ASSERT_TRUE(sight_->IsLocked());

    launcher_->AimAt(0, 0, 0.5f);  // behind the near plane: nothing drawn, nothing forgotten
    hud_->Update();
    EXPECT_FALSE(sight_->IsMarkerShown());
    EXPECT_FALSE(sight_->IsCircleShown());
    EXPECT_TRUE(sight_->IsLocked());
    const uint32_t before = gfx_.record.draws;
    hud_->Draw();
    EXPECT_EQ(gfx_.record.draws - before, 1u) << "the enemy's marker only";

    launcher_->AimAt(0, 0);
    player_->SetSelected(0);
    hud_->Update();
    player_->SetSelected(2);
    hud_->Update();
    EXPECT_TRUE(sight_->IsLocked());
    EXPECT_TRUE(IsDiamond(sight_->GetMarkerVertices()));
    const uint32_t drawn = gfx_.record.draws;
    hud_->Draw();
    EXPECT_EQ(gfx_.record.draws - drawn, 3u) << "markers, then the lock marker's lines and the circle's points";
    EXPECT_EQ(gfx_.record.lastDraw.primitiveType, uint32_t(gfx::D3DPT_POINTLIST));
    EXPECT_EQ(gfx_.record.lastDraw.primitiveCount, 1208u);
}

}  // namespace
}  // namespace hud_test

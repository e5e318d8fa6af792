// The HUD's elements by weapon type, the active slot, and the reticle and zoom scope placed
// on the aim point.
#include "tests/game/interface/hud/HudFixture.h"

#include "engine/render/Sprite.h"
#include "game/interface/HudAimSprite.h"
#include "game/interface/HudReticle.h"
#include "game/interface/HudSight.h"
#include "game/interface/HudUnitMarkers.h"
#include "game/interface/HudZoom.h"

namespace hud_test {
namespace {

enum class Kind { kNone, kReticle, kZoom, kSight };

// The casts run in order and the first match wins. An element of any other type is reported as
// kNone just like a null pointer, so a row expecting kNone accepts both.
Kind KindOf(const CHudElement* element) {
    if (!element) return Kind::kNone;
    if (dynamic_cast<const CHudZoom*>(element)) return Kind::kZoom;
    if (dynamic_cast<const CHudReticle*>(element)) return Kind::kReticle;
    if (dynamic_cast<const CHudSight*>(element)) return Kind::kSight;
    return Kind::kNone;
}

// Every weapon is armed before MakeHud, so the HUD is built with all the slots of the table
// filled. Slot 7 is left out of the table on purpose and serves as the empty slot checked at the
// end.
TEST_F(HudTest, EachWeaponSlotGetsTheElementOfItsWeaponType) {
    AddPlayer();
    const struct {
        int32_t slot, type;
        Kind kind;
    } cases[] = {
        {0, 0, Kind::kReticle}, {1, 4, Kind::kZoom},    {2, 7, Kind::kSight},   {3, 3, Kind::kNone},
        {4, 10, Kind::kReticle}, {5, 11, Kind::kNone},  {6, 15, Kind::kNone},   {8, 2, Kind::kReticle},
    };
    for (const auto& c : cases) Arm(c.slot, c.type);
    HudSystem& hud = MakeHud();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " type " << c.type);
        EXPECT_EQ(KindOf(hud.GetElement(c.slot)), c.kind);
    }
    EXPECT_EQ(hud.GetElement(7), nullptr) << "an empty slot";
    EXPECT_NE(hud.GetUnitMarkers(), nullptr);
    EXPECT_EQ(hud.GetCurrentSlot(), -1);
}

TEST_F(HudTest, WithoutAPlayerUnitEveryUnitHasAMarkerAndNoSlotAnElement) {
    // A host without a local player: the units are all walked, none is left out.
    AddUnit(ours_, 0);
    AddUnit(theirs_, 0, 10.5f, 0.5f);
    AddUnit(theirs_, 1);
    world_->SetupMission(nullptr);
    ASSERT_EQ(world_->GetPlayerUnit(), nullptr);
    HudSystem& hud = MakeHud();
    auto* markers = dynamic_cast<CHudUnitMarkers*>(hud.GetUnitMarkers());
    ASSERT_NE(markers, nullptr);
    // All three units count here, because there is no player whose own unit would be skipped.
    EXPECT_EQ(markers->GetRecords().size(), 3u);
    for (int32_t slot = 0; slot < HudSystem::kWeaponSlots; ++slot) EXPECT_EQ(hud.GetElement(slot), nullptr);
    hud.Update();
    hud.Draw();
    EXPECT_EQ(hud.GetCurrentSlot(), -1);
    for (const auto& record : markers->GetRecords()) EXPECT_FALSE(markers->GetBatch()->IsVisible(record.marker));
}

// Type 0 normally gets a reticle, so the null element in slot 0 comes from the removed pack and
// not from the weapon. The file has to go before MakeHud. Update and Draw must still succeed, and
// the current slot is still tracked although nothing can be drawn for it.
TEST_F(HudTest, AMissingImagePackLeavesTheHudWithoutElements) {
    std::filesystem::remove(temp_.Path() / "Data" / "Console.dat");
    AddPlayer();
    Arm(0, 0);
    HudSystem& hud = MakeHud();
    EXPECT_EQ(hud.GetElement(0), nullptr);
    EXPECT_EQ(hud.GetUnitMarkers(), nullptr);
    player_->SetSelected(0);
    EXPECT_TRUE(hud.Update());
    EXPECT_TRUE(hud.Draw());
    EXPECT_EQ(hud.GetCurrentSlot(), 0);
}

TEST_F(HudTest, OnlyTheSelectedSlotsElementFollowsTheAimPoint) {
    AddPlayer();
    AimedWeapon* rifle = Arm(0, 0);
    Arm(3, 3);
    HudSystem& hud = MakeHud();
    auto* reticle = dynamic_cast<CHudAimSprite*>(hud.GetElement(0));
    ASSERT_NE(reticle, nullptr);
    auto position = [&] {
        int32_t x = 0, y = 0;
        reticle->GetBatch()->GetPosition(reticle->GetSpriteIndex(), &x, &y);
        return std::pair{x, y};
    };
    // The rows run on one HUD, and each starts from the state the row before left. The reticle
    // sits at (0, 0) until its slot is first selected. In the sensor row the aim moves to -100 but
    // the reticle keeps x 487; once the rifle is selected again it catches up to 287.
    const struct {
        const char* what;
        int32_t selected;
        float aimX;
        int32_t currentSlot;
        std::pair<int32_t, int32_t> at;
        uint32_t draws;  // the markers are all hidden: only the active element draws
    } timeline[] = {
        {"nothing selected: only the markers", -1, 0.0f, -1, {0, 0}, 0},
        {"the rifle's reticle on the aim point", 0, 0.0f, 0, {387, 287}, 1},
        {"the reticle follows the aim", 0, 100.0f, 0, {487, 287}, 1},
        {"a sensor's slot has no element: the reticle stays", 3, -100.0f, 3, {487, 287}, 0},
        {"back to the rifle", 0, -100.0f, 0, {287, 287}, 1},
    };
    for (const auto& step : timeline) {
        SCOPED_TRACE(step.what);
        player_->SetSelected(step.selected);
        // The rifle's aim moves on every step, even while slot 3 is selected. Otherwise an element
        // that wrongly followed the aim while inactive would go unnoticed.
        rifle->AimAt(step.aimX, 0.0f);
        hud.Update();
        // The draw counter keeps adding up over the whole test, so only the difference around Draw
        // belongs to this step.
        const uint32_t before = gfx_.record.draws;
        hud.Draw();
        EXPECT_EQ(hud.GetCurrentSlot(), step.currentSlot);
        EXPECT_EQ(position(), step.at);
        EXPECT_EQ(gfx_.record.draws - before, step.draws);
    }
}

TEST_F(HudTest, AimSpritesAreCentredOnTheRoundedAimPointWithThePixelBias) {
    AddPlayer();
    AimedWeapon* rifle = Arm(0, 0);
    AimedWeapon* sniper = Arm(1, 4);
    HudSystem& hud = MakeHud();
    // Screen x = 400 + world x, y = 300 - world y; rounded to the nearest pixel, less the
    // half size, less half a pixel, truncated towards zero.
    const struct {
        const char* what;
        int32_t slot;
        float x, y, z;
        bool placed;
        int32_t left, top;
    } cases[] = {
        {"centre", 0, 0.0f, 0.0f, 100.0f, true, 387, 287},
        {"a quarter pixel rounds down", 0, 0.25f, -0.25f, 100.0f, true, 387, 287},
        {"three quarters round up", 0, 0.75f, -0.75f, 100.0f, true, 388, 288},
        {"near the corner: truncated towards zero", 0, -394.75f, 289.75f, 100.0f, true, -7, -2},
        {"behind the camera", 0, 0.0f, 0.0f, 0.5f, false, 0, 0},
        {"the zoom scope's half size", 1, 0.0f, 0.0f, 100.0f, true, 223, 185},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        player_->SetSelected(c.slot);
        (c.slot == 0 ? rifle : sniper)->AimAt(c.x, c.y, c.z);
        hud.Update();
        auto* sprite = dynamic_cast<CHudAimSprite*>(hud.GetElement(c.slot));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->IsPlaced(), c.placed);
        // The placed flag and the sprite's visibility must agree, or a sprite could stay on screen
        // at an old position.
        EXPECT_EQ(sprite->GetBatch()->IsVisible(sprite->GetSpriteIndex()), c.placed);
        // An unplaced sprite has no position to compare; the zeros in its row are only fillers.
        if (!c.placed) continue;
        int32_t x = 0, y = 0;
        sprite->GetBatch()->GetPosition(sprite->GetSpriteIndex(), &x, &y);
        EXPECT_EQ(x, c.left);
        EXPECT_EQ(y, c.top);
    }
}

// The order false, true, false checks both changes: the scope appears when zooming starts and goes
// again when it ends. The weapon is aimed straight ahead first, so that a missing aim point cannot
// be the reason for nothing being drawn. The factor stays 2.0 throughout, which leaves the flag as
// the only difference.
TEST_F(HudTest, TheZoomScopeIsDrawnOnlyWhileItsOwnerIsZoomed) {
    AddPlayer();
    Arm(1, 4)->AimAt(0, 0);
    HudSystem& hud = MakeHud();
    player_->SetSelected(1);
    for (const bool zoomed : {false, true, false}) {
        player_->SetZoom(zoomed, 2.0f);
        hud.Update();
        const uint32_t before = gfx_.record.draws;
        hud.Draw();
        EXPECT_EQ(gfx_.record.draws - before, zoomed ? 1u : 0u) << "zoomed " << zoomed;
    }
}

}  // namespace
}  // namespace hud_test

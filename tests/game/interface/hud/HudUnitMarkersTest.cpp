// The unit markers: one record for each other unit at Init with the pictures of its relation
// to the player's squad, shown over the live units the squad knows, and the target marker.
#include "tests/game/interface/hud/HudFixture.h"

#include "engine/render/Sprite.h"
#include "game/interface/HudUnitMarkers.h"

namespace hud_test {
namespace {

using Rect = std::array<int32_t, 4>;

// The helpers read through hud_, so a test must call MakeHud before using them. Markers gives null
// if the HUD has no unit markers, and the other helpers do not check for that.
class HudMarkersTest : public HudTest {
protected:
    CHudUnitMarkers* Markers() { return dynamic_cast<CHudUnitMarkers*>(hud_->GetUnitMarkers()); }
    // Gives null for a unit without a record, which the tests use to show that a unit was left
    // out.
    const CHudUnitMarkers::Record* RecordOf(const CUnit* unit) {
        for (const auto& record : Markers()->GetRecords())
            if (record.unit == unit) return &record;
        return nullptr;
    }
    Rect RectOf(int32_t sprite) {
        Rect rect{};
        Markers()->GetBatch()->GetRect(sprite, rect.data());
        return rect;
    }
    std::pair<int32_t, int32_t> PositionOf(int32_t sprite) {
        int32_t x = 0, y = 0;
        Markers()->GetBatch()->GetPosition(sprite, &x, &y);
        return {x, y};
    }
    bool Visible(int32_t sprite) { return Markers()->GetBatch()->IsVisible(sprite); }
};

TEST_F(HudMarkersTest, EveryOtherUnitGetsTheMarkerAndLabelOfItsRelationToTheSquad) {
    AddPlayer();
    CSquad* allies = AddSquad(0);
    // AddUnit runs inside the table's initialisers, so all four units exist before MakeHud
    // collects them. Squad mates and allies share one marker picture and differ only in the label:
    // member 1's starts at row 146 and member 3's at 168.
    const struct {
        const char* what;
        FakeUnit* unit;
        Rect marker, label;
    } cases[] = {
        {"squad member 1", AddUnit(ours_, 1), {77, 178, 126, 227}, {1, 146, 30, 156}},
        {"squad member 3", AddUnit(ours_, 3), {77, 178, 126, 227}, {1, 168, 30, 178}},
        {"an allied squad", AddUnit(allies, 0), {77, 178, 126, 227}, {1, 234, 38, 244}},
        {"an enemy squad", AddUnit(theirs_, 2), {128, 178, 177, 227}, {1, 223, 38, 233}},
    };
    MakeHud();
    ASSERT_NE(Markers(), nullptr);
    EXPECT_EQ(Markers()->GetRecords().size(), 4u) << "the player's own unit has none";
    EXPECT_EQ(RecordOf(player_), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto* record = RecordOf(c.unit);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(RectOf(record->marker), c.marker);
        EXPECT_EQ(RectOf(record->label), c.label);
    }
    EXPECT_EQ(RectOf(Markers()->GetTargetMarker()), (Rect{77, 136, 116, 175}));
}

TEST_F(HudMarkersTest, MarkersShowOverLiveKnownUnitsInFrontOfTheCamera) {
    AddPlayer();
    FakeUnit* enemy = AddUnit(theirs_, 0);
    MakeHud();
    const auto* record = RecordOf(enemy);
    ASSERT_NE(record, nullptr);
    // The first row shows the marker and each later row breaks one condition, so a marker that
    // appears without that condition points to the check that failed.
    const struct {
        const char* what;
        bool alive, listed, known;
        float z;
        bool shown;
    } cases[] = {
        {"known, alive, ahead", true, true, true, 100.0f, true},
        {"not known to the squad", true, true, false, 100.0f, false},
        {"in no contact entry", true, false, true, 100.0f, false},
        {"destroyed", false, true, true, 100.0f, false},
        {"behind the camera", true, true, true, -50.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        enemy->SetAlive(c.alive);
        enemy->SetPosition(50.5f, 20.5f, c.z);  // screen (450.5, 279.5)
        // Each row writes the same contact number 7, so that passing null replaces the enemy left
        // there by the row before.
        Know(7, c.listed ? enemy : nullptr, 100.0f, c.known);
        hud_->Update();
        EXPECT_EQ(Visible(record->marker), c.shown);
        EXPECT_EQ(Visible(record->label), c.shown);
        if (!c.shown) continue;
        // The marker picture is 126 - 77 = 49 pixels wide, so half of it is 24.5: 450.5 - 24.5 =
        // 426 and 279.5 - 24.5 = 255. The label shares the left edge and starts 12 pixels higher,
        // at 243.
        EXPECT_EQ(PositionOf(record->marker), std::pair(426, 255));
        EXPECT_EQ(PositionOf(record->label), std::pair(426, 243));
    }
}

TEST_F(HudMarkersTest, TheTargetMarkerFollowsTheTargetWhetherKnownOrNot) {
    AddPlayer();
    FakeUnit* enemy = AddUnit(theirs_, 0, -30.5f, 10.5f);  // screen (369.5, 289.5)
    MakeHud();
    const int32_t target = Markers()->GetTargetMarker();
    hud_->Update();
    EXPECT_FALSE(Visible(target)) << "no target";
    player_->SetTarget(enemy);
    hud_->Update();
    EXPECT_TRUE(Visible(target));
    // The target picture is 116 - 77 = 39 pixels wide, which gives 369.5 - 19.5 = 350 and 289.5 -
    // 19.5 = 270.
    EXPECT_EQ(PositionOf(target), std::pair(350, 270));
    EXPECT_FALSE(Visible(RecordOf(enemy)->marker)) << "not known to the squad";
    enemy->SetPosition(0, 0, 0.5f);
    hud_->Update();
    EXPECT_FALSE(Visible(target)) << "behind the camera";
}

// The late unit is alive, ahead of the camera and known to the squad, so its missing marker can
// only come from its being made after MakeHud. The capacity stays at 2 x 1 + 1 = 3 sprites.
TEST_F(HudMarkersTest, UnitsMadeAfterInitGetNoMarker) {
    AddPlayer();
    AddUnit(theirs_, 0);
    MakeHud();
    FakeUnit* late = AddUnit(theirs_, 1, 10.5f, 0.5f);
    Know(9, late, 50.0f);
    hud_->Update();
    EXPECT_EQ(Markers()->GetRecords().size(), 1u);
    EXPECT_EQ(RecordOf(late), nullptr);
    EXPECT_EQ(Markers()->GetBatch()->GetCapacity(), 3u) << "two sprites for the one unit and the target marker";
}

}  // namespace
}  // namespace hud_test

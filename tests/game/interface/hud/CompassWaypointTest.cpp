// The compass tape's two strips at the headings of the player unit, and the waypoint marker
// over the battle view.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "game/interface/CompassTape.h"
#include "game/interface/WaypointMarker.h"
#include "tests/game/interface/ConsoleFixture.h"

namespace {

using Strip = CCompassTape::Strip;

}  // namespace

// Lets a failed comparison print a strip's numbers. It stands outside the unnamed namespace
// because GoogleTest finds PrintTo by argument-dependent lookup, which searches the namespace of
// the strip's own class.
void PrintTo(const Strip& s, std::ostream* out) { *out << "{" << s.left << ", " << s.right << " at " << s.x << "}"; }

namespace {

// The window and the tape are both 178 pixels wide, and a quarter turn moves the cut by 89, from
// 155 to 66. A half turn therefore gives the same two pieces with a and b exchanged. Facing +z,
// piece a is 23 pixels wide and fills 232 to 255, and b's 155 pixels fill the rest up to 410.
TEST(CompassTape, StripsFillTheWindowAtTheUnitsHeading) {
    const struct {
        const char* what;
        CVector3 front;
        Strip a, b;
    } cases[] = {
        {"facing +z", {0, 0, 1}, {155, 178, 232}, {0, 155, 255}},
        {"facing +x", {1, 0, 0}, {0, 66, 344}, {66, 178, 232}},
        {"facing -z", {0, 0, -1}, {0, 155, 255}, {155, 178, 232}},
        {"facing -x", {-1, 0, 0}, {66, 178, 232}, {0, 66, 344}},
        {"pointing straight up counts as +z", {0, 1, 0}, {155, 178, 232}, {0, 155, 255}},
        {"no vector at all counts as +z", {0, 0, 0}, {155, 178, 232}, {0, 155, 255}},
        {"a long vector is normalised first", {0, -5, 30}, {155, 178, 232}, {0, 155, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CCompassTape::Strips strips = CCompassTape::StripsAt(CCompassTape::Heading(c.front));
        EXPECT_EQ(strips.a, c.a);
        EXPECT_EQ(strips.b, c.b);
    }
    // At every heading the two pieces lie side by side over the window 232-410.
    for (int degree = 0; degree < 360; ++degree) {
        const float radians = float(degree) * 3.1415927f / 180.0f;
        // Sine in x and cosine in z make 0 degrees face +z and 90 degrees face +x, as in the cases
        // above.
        const auto [a, b] = CCompassTape::StripsAt(CCompassTape::Heading(CVector3(std::sin(radians), 0, std::cos(radians))));
        // Either piece can be the left one, depending on the heading, so they are ordered by
        // position before their edges are compared.
        const Strip& first = a.x == 232 ? a : b;
        const Strip& second = a.x == 232 ? b : a;
        ASSERT_EQ(first.x, 232) << degree;
        ASSERT_EQ(first.x + (first.right - first.left), second.x) << degree;
        ASSERT_EQ(second.x + (second.right - second.left), 410) << degree;
    }
}

class CompassWaypointTest : public ConsoleFixture {
protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        Build();
        // Screen (400 + x, 300 - y) for world (x, y) at depths 1 to 1000.
        camera = gfx.context->GetCameraMgr()->CreateCamera();
        camera->SetOrtho(800, 600, 1.0f, 1000.0f);
        camera->ResetOrientation();
        camera->Update();
        gfx.context->GetCameraMgr()->SetCamera(camera);
    }
    // The camera is released before the base class takes down the graphics context it came from.
    // The null check covers a SetUp that ended before creating it.
    void TearDown() override {
        if (camera) camera->Release();
        ConsoleFixture::TearDown();
    }
    // Gives null if the slot is empty or holds another kind of panel, so the caller checks it
    // first.
    CCompassTape* Compass() { return dynamic_cast<CCompassTape*>(console->GetPanel(ConsoleSystem::kCompassSlot)); }

    CCamera* camera = nullptr;
};

// These are the +z pieces moved 80 pixels right by layout 1: 232 becomes 312 and 255 becomes 335.
// Strip A is cut from the image row at 193 and strip B from the one at 213, so exchanging a and b
// changes the picture even where the cuts are equal.
TEST_F(CompassWaypointTest, TheConsolesCompassCutsItsStripsInTheTapeImageAtLayoutOne) {
    CCompassTape* compass = Compass();
    ASSERT_NE(compass, nullptr);
    Updates(1);  // the player unit's front is still no vector: facing +z
    const ConsoleBatch& batch = compass->GetBatch();
    EXPECT_EQ(batch.GetRect(compass->GetStripA()), (SpriteRect{155, 193, 178, 213}));
    EXPECT_EQ(batch.GetPosition(compass->GetStripA()), (std::array<int32_t, 2>{312, 9}));
    EXPECT_EQ(batch.GetRect(compass->GetStripB()), (SpriteRect{0, 213, 155, 233}));
    EXPECT_EQ(batch.GetPosition(compass->GetStripB()), (std::array<int32_t, 2>{335, 9}));
}

// The steps share one marker, and the map mode step relies on the state before it. The sprite is
// 34 by 10 pixels, so its corner lies 17 left of and 5 above the point, with fractions dropped:
// world (50.5, 20.5) is screen (450.5, 279.5), which gives (433, 274).
TEST_F(CompassWaypointTest, TheWaypointMarkerShowsCentredOnItsPointWhileSetAndAhead) {
    CWaypointMarker* marker = console->GetWaypointMarker();
    ASSERT_NE(marker, nullptr);
    const ConsoleBatch& batch = marker->GetBatch();
    EXPECT_EQ(batch.GetRect(marker->GetSprite()), (SpriteRect{77, 228, 111, 238}));
    const struct {
        const char* what;
        bool visible;
        CVector3 point;
        bool mapMode, shown;
        std::array<int32_t, 2> at;
    } timeline[] = {
        {"not set yet", false, {50.5f, 20.5f, 100}, false, false, {}},
        {"set: centred on the point", true, {50.5f, 20.5f, 100}, false, true, {433, 274}},
        {"the next route point", true, {-100.5f, -40.5f, 300}, false, true, {282, 335}},
        {"behind the camera", true, {0, 0, -10}, false, false, {}},
        {"ahead again", true, {0.5f, 0.5f, 50}, false, true, {383, 294}},
        {"the map mode keeps the last state", false, {0.5f, 0.5f, 50}, true, true, {383, 294}},
        {"back in the battle view: hidden after the last point", false, {0.5f, 0.5f, 50}, false, false, {}},
    };
    for (const auto& step : timeline) {
        SCOPED_TRACE(step.what);
        marker->SetPoint(step.point);
        marker->SetVisible(step.visible);
        // SetPoint and SetVisible reach the sprite only through this update. In map mode it leaves
        // the marker alone, so the marker stays shown although it was just set invisible.
        console->Update(step.mapMode);
        EXPECT_EQ(batch.IsShown(marker->GetSprite()), step.shown);
        if (step.shown) { EXPECT_EQ(batch.GetPosition(marker->GetSprite()), step.at); }
    }
}

}  // namespace

// The map mode's parts over the sample game's first mission: the command menu's hover and
// click bands, the view's zoom and scroll, the routes' orders at their limits, the marks'
// pictures and selection, and the sensor fans and probe circles (a placed probe's circle at its
// detection radius times the zoom).
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/MathTable.h"
#include "game/ai/AiBase.h"
#include "game/ai/AiPowerLoader.h"
#include "game/battle/BattleMap.h"
#include "game/battle/PlayerController.h"
#include "game/interface/MapModeCommandMenu.h"
#include "game/interface/MapModeSensorRanges.h"
#include "game/interface/MapModeUnitMarks.h"
#include "game/units/Unit.h"
#include "game/weapons/ProveBullet.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponMgr.h"
#include "game/weapons/WeaponSetup.h"
#include "platform/input/KeyCodes.h"
#include "tests/game/interface/map/MapModeFixture.h"

using namespace platform;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

MouseBlock Pointer(int32_t x, int32_t y, bool released = false) {
    MouseBlock mouse{};
    mouse.clientX = mouse.screenX = x;
    mouse.clientY = mouse.screenY = y;
    mouse.changed[0] = released ? 1 : 0;
    return mouse;
}

// A probe pool whose entries the test puts on the ground.
class PlacedProbes : public CProveBullet {
public:
    void Place(int32_t n, float x, float z) {
        m_entries[size_t(n)].State = kProjectilePlaced;
        m_entries[size_t(n)].Matrix.Set(4, 1, x);
        m_entries[size_t(n)].Matrix.Set(4, 3, z);
    }
};

}  // namespace

// Each row: the main menu open, the pointer hovers at one spot, then clicks at another; the
// result and the state after the click.
TEST(MapModeCommandMenu, HoverOpensSubMenusAndClicksReturnTheirResults) {
    struct Case {
        int32_t hoverX, hoverY, clickX, clickY, result, state;
    } cases[] = {
        {30, 218, 30, 218, CMapModeCommandMenu::kAttack, CMapModeCommandMenu::kMain},
        {30, 263, 30, 263, CMapModeCommandMenu::kEscort, CMapModeCommandMenu::kMain},
        {30, 278, 30, 285, CMapModeCommandMenu::kProbe, CMapModeCommandMenu::kMain},
        // Items with a sub-menu only open it, on hover as on a click.
        {30, 203, 30, 203, CMapModeCommandMenu::kNothing, CMapModeCommandMenu::kMoveMenu},
        {30, 233, 30, 233, CMapModeCommandMenu::kNothing, CMapModeCommandMenu::kAttackModeMenu},
        // The sub-menu lines, reached straight from their item (the main band ends at 92).
        {30, 203, 95, 201, CMapModeCommandMenu::kRouteMove, CMapModeCommandMenu::kMain},
        {30, 203, 191, 222, CMapModeCommandMenu::kFormation, CMapModeCommandMenu::kMain},
        {30, 203, 120, 245, CMapModeCommandMenu::kMoveStop, CMapModeCommandMenu::kMain},
        {30, 233, 120, 231, CMapModeCommandMenu::kNormalAttack, CMapModeCommandMenu::kMain},
        {30, 233, 120, 250, CMapModeCommandMenu::kSniping, CMapModeCommandMenu::kMain},
        {30, 233, 120, 275, CMapModeCommandMenu::kHoldFire, CMapModeCommandMenu::kMain},
        {30, 248, 120, 246, CMapModeCommandMenu::kRadarOn, CMapModeCommandMenu::kMain},
        {30, 248, 120, 262, CMapModeCommandMenu::kRadarOff, CMapModeCommandMenu::kMain},
        {30, 248, 120, 290, CMapModeCommandMenu::kScanning, CMapModeCommandMenu::kMain},
        // Right of the click band the line lights up but nothing is chosen.
        {30, 203, 200, 207, CMapModeCommandMenu::kNothing, CMapModeCommandMenu::kMoveMenu},
        // Leaving both the band and the sub-menu closes the sub-menu.
        {30, 203, 400, 400, CMapModeCommandMenu::kNothing, CMapModeCommandMenu::kMain},
    };
    for (const Case& c : cases) {
        CMapModeCommandMenu menu;
        menu.Init(1);
        menu.SetState(CMapModeCommandMenu::kMain);
        const MouseBlock hover = Pointer(c.hoverX, c.hoverY), click = Pointer(c.clickX, c.clickY, true);
        EXPECT_EQ(menu.Update(&hover), CMapModeCommandMenu::kNothing);
        EXPECT_EQ(menu.Update(&click), c.result) << c.clickX << "," << c.clickY;
        EXPECT_EQ(menu.GetState(), c.state) << c.clickX << "," << c.clickY;
    }
}

TEST(MapModeCommandMenu, ClosedItAnswersNothingAndHidesItsHighlights) {
    CMapModeCommandMenu menu;
    menu.Init(1);
    menu.SetPrompt("メンバーを選択して下さい");
    const MouseBlock click = Pointer(30, 218, true);
    EXPECT_EQ(menu.Update(&click), CMapModeCommandMenu::kNothing);
    menu.SetState(CMapModeCommandMenu::kMain);
    const MouseBlock sub = Pointer(30, 203), line = Pointer(120, 207);
    menu.Update(&sub);
    menu.Update(&line);
    EXPECT_TRUE(menu.IsSubHighlightOn());
    EXPECT_EQ(menu.GetSubHighlight()[1], 201);
    menu.SetState(CMapModeCommandMenu::kClosed);
    EXPECT_FALSE(menu.IsMainHighlightOn());
    EXPECT_FALSE(menu.IsSubHighlightOn());
    EXPECT_EQ(menu.GetPrompt(), "メンバーを選択して下さい");
}

TEST_F(MapModeFixture, ZoomKeepsTheCentreAndScrollingStaysWithinTheImage) {
    const int32_t start[2] = {map->GetScroll()[0], map->GetScroll()[1]};
    EXPECT_EQ(start[0], -112);
    EXPECT_EQ(start[1], -212);
    // A wheel turn far past the limits: zoom 3, the centre point (400, 300 on the screen) kept.
    CVector3 centre, after;
    const int32_t middle[2] = {400, 300};
    map->ScreenToMap(middle, &centre);
    Frame(400, 300, false, false, {}, 5000);
    EXPECT_FLOAT_EQ(map->GetZoom(), 3.0f);
    map->ScreenToMap(middle, &after);
    EXPECT_NEAR(after.x, centre.x, 1.0f);
    EXPECT_NEAR(after.z, centre.z, 1.0f);
    int32_t back[2];
    map->WorldToScreen(centre.x, centre.z, back);
    EXPECT_NEAR(back[0], 400, 1);
    EXPECT_NEAR(back[1], 300, 1);
    Frame(400, 300, false, false, {}, -5000);
    EXPECT_FLOAT_EQ(map->GetZoom(), 1.0f);
    EXPECT_EQ(map->GetScroll()[0], start[0]);
    EXPECT_EQ(map->GetScroll()[1], start[1]);

    // Left beats Right (the image moves right), Down beats Up (it moves up).
    Hold(3, {DIK_LEFT, DIK_RIGHT, DIK_UP, DIK_DOWN});
    EXPECT_EQ(map->GetScroll()[0], start[0] + 3);
    EXPECT_EQ(map->GetScroll()[1], start[1] - 3);
    // No gap at any edge: the scroll stops at 0 and at 800 - 1024 x zoom (600 for y).
    Hold(400, {DIK_A, DIK_W});
    EXPECT_EQ(map->GetScroll()[0], 0);
    EXPECT_EQ(map->GetScroll()[1], 0);
    Hold(500, {DIK_D, DIK_S});
    EXPECT_EQ(map->GetScroll()[0], -224);
    EXPECT_EQ(map->GetScroll()[1], -424);
}

TEST_F(MapModeFixture, RoutesOrderAtTheirLimitsAndFollowTheMember) {
    CMapModeRoutes* routes = map->GetRoutes();
    auto* player = static_cast<CPlayerController*>(world->GetPlayerController());
    for (int p = 0; p < 5; ++p) {
        const CVector3 point(400.0f + 20.0f * float(p), 0.0f, 400.0f);
        ASSERT_TRUE(routes->AddPoint(1, &point));
        EXPECT_EQ(AiOf(1)->GetRouteCount(), p + 1);
    }
    const CVector3 sixth(600.0f, 0.0f, 600.0f);
    EXPECT_FALSE(routes->AddPoint(1, &sixth));
    EXPECT_EQ(routes->GetCount(1), 5);
    EXPECT_EQ(AiOf(1)->GetRouteCount(), 5);

    // Taking points back re-sends the shorter route; the last one turns into a stop.
    for (int left = 4; left >= 1; --left) {
        ASSERT_TRUE(routes->RemoveLastPoint(1));
        EXPECT_EQ(AiOf(1)->GetRouteCount(), left);
        EXPECT_EQ(player->GetMemberOrder(1), kMoveRoute);
    }
    ASSERT_TRUE(routes->RemoveLastPoint(1));
    EXPECT_EQ(AiOf(1)->GetOrderState(), kAiHold);
    EXPECT_EQ(player->GetMemberOrder(1), kMoveStop);
    EXPECT_FALSE(routes->RemoveLastPoint(1));

    // Arrival drops the first point and moves the others up; the line then runs from the
    // unit to the new first point.
    RoutePoint three[3] = {{1, CVector3(10, 0, 10)}, {1, CVector3(20, 0, 20)}, {1, CVector3(30, 0, 30)}};
    routes->SetRoute(2, 3, three);
    routes->PopPoint(2);
    ASSERT_EQ(routes->GetCount(2), 2);
    EXPECT_EQ(routes->GetPoints(2)[0].Position.x, 20.0f);
    EXPECT_EQ(routes->GetPoints(2)[1].Position.x, 30.0f);
    Frame(0, 0);
    int32_t unit[2], first[2];
    ScreenOf(UnitOf(2), unit);
    map->WorldToScreen(20.0f, 20.0f, first);
    EXPECT_EQ(routes->GetLine(2)[0].x, float(unit[0]));
    EXPECT_EQ(routes->GetLine(2)[1].x, float(first[0]));
    EXPECT_EQ(routes->GetLine(2)[1].y, float(first[1]));
    // A count past five is kept to five; a destroyed member's route goes at the next update.
    RoutePoint many[5] = {three[0], three[1], three[2], three[0], three[1]};
    routes->SetRoute(3, 12, many);
    EXPECT_EQ(routes->GetCount(3), 5);
    UnitOf(3)->SetDurability(0);
    Step(2);
    Frame(0, 0);
    EXPECT_EQ(routes->GetCount(3), 0);
}

TEST_F(MapModeFixture, MarksShowWhatTheSquadKnowsAndWhoIsSelected) {
    Hold(1, {});
    CMapModeUnitMarks* marks = map->GetUnitMarks();
    const CUnit* enemy = world->GetUnitAt(4);
    EXPECT_TRUE(marks->FindMark(world->GetPlayerUnit())->shown);
    EXPECT_FALSE(marks->FindMark(enemy)->shown);  // far off and not seen
    EXPECT_EQ(marks->GetShownCount(), 4);

    // A click on member 3's mark selects it and opens the menu; the click on it again
    // deselects it, which closes the menu and ends the pick mode at once.
    Hold(300, {DIK_LEFT, DIK_S});
    int32_t at[2];
    ScreenOf(UnitOf(3), at);
    Click(at[0] + 8, at[1]);  // the right half of its symbol, clear of member 2's
    ASSERT_TRUE(map->IsSelected(3));
    EXPECT_TRUE(marks->FindMark(UnitOf(3))->selected);
    EXPECT_EQ(map->GetCommandMenu()->GetState(), CMapModeCommandMenu::kMain);
    Click(30, 218);
    EXPECT_EQ(map->GetPickMode(), MapMode::kPickAttack);
    Click(at[0] + 8, at[1]);
    EXPECT_FALSE(map->IsSelected(3));
    EXPECT_EQ(map->GetCommandMenu()->GetState(), CMapModeCommandMenu::kClosed);
    EXPECT_EQ(map->GetPickMode(), MapMode::kPickMembers);

    // A press moved by less than the drag distance is a click, not a box.
    Frame(at[0] + 8, at[1], true);
    Frame(at[0] + 9, at[1] + 2, true);  // 1 + 4 < 7
    EXPECT_EQ(map->GetDragState(), MapMode::kDragPressed);
    Frame(at[0] + 9, at[1] + 2);
    EXPECT_TRUE(map->IsSelected(3));

    // A destroyed unit's mark disappears.
    UnitOf(3)->SetDurability(0);
    Step(2);
    Frame(at[0], at[1]);
    EXPECT_FALSE(marks->FindMark(UnitOf(3))->shown);
}

// A member whose position is not a number (a unit list's speed past the largest float) has no
// mark and its route is not shown while it stands nowhere, nor one so far off that no pixel
// holds it; the route is kept, and a member far off the map keeps both.
TEST_F(MapModeFixture, AMemberWhosePositionIsNotANumberHasNoMarkOrRouteShown) {
    Hold(1, {});
    CMapModeUnitMarks* marks = map->GetUnitMarks();
    CMapModeRoutes* routes = map->GetRoutes();
    CUnit* mate = UnitOf(3);
    const CVector3 home = mate->GetPosition();
    const RoutePoint two[2] = {{1, CVector3(10, 0, 10)}, {1, CVector3(20, 0, 20)}};
    const struct {
        const char* name;
        CVector3 at;
        bool placed;
    } cases[] = {
        {"where it stands", home, true},
        {"far off the map", CVector3(-100000.0f, 0.0f, 900000.0f), true},
        {"x not a number", CVector3(kNaN, home.y, home.z), false},
        {"z infinite", CVector3(home.x, home.y, -kInf), false},
        {"x past any pixel", CVector3(1e30f, home.y, home.z), false},
        {"back where it stood", home, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        routes->SetRoute(3, 2, two);
        mate->SetPosition(c.at);
        Frame(0, 0);
        const CMapModeUnitMarks::Mark* mark = marks->FindMark(mate);
        EXPECT_EQ(mark->shown, c.placed);
        EXPECT_EQ(marks->GetShownCount(), c.placed ? 4 : 3);
        EXPECT_EQ(routes->IsShown(3), c.placed);
        EXPECT_EQ(routes->GetCount(3), 2);
        if (c.placed) {
            int32_t at[2];
            ASSERT_TRUE(map->WorldToScreen(c.at.x, c.at.z, at));
            EXPECT_EQ(mark->x, at[0]);
            EXPECT_EQ(mark->y, at[1]);
            EXPECT_EQ(routes->GetLine(3)[0].x, float(at[0]));
        }
        EXPECT_TRUE(map->Draw());
    }
}

TEST(MapModeUnitMarks, BarAndNamePictures) {
    struct {
        float ratio;
        SpriteRect rect;
    } bars[] = {{0.0f, {108, 39, 108, 42}}, {0.2f, {108, 39, 116, 42}},  {0.33f, {108, 39, 121, 42}},
                {0.5f, {108, 36, 128, 39}}, {0.66f, {108, 36, 134, 39}}, {1.0f, {108, 33, 148, 36}}};
    for (const auto& bar : bars) EXPECT_EQ(CMapModeUnitMarks::BarRect(bar.ratio), bar.rect) << bar.ratio;
    EXPECT_EQ(CMapModeUnitMarks::NameRect(0, 0, 3), (SpriteRect{79, 102, 110, 112}));
    EXPECT_EQ(CMapModeUnitMarks::NameRect(1, 18, 1), (SpriteRect{145, 212, 173, 222}));
    EXPECT_EQ(CMapModeUnitMarks::NameRect(1, 18, 2), (SpriteRect{1, 245, 27, 251}));
}

TEST_F(MapModeFixture, SensorFansFollowTheRadarAndProbeCirclesTheirRadius) {
    Hold(1, {});
    const CMapModeSensorRanges* sensors = map->GetSensorRanges();
    CUnit* unit = UnitOf(1);
    int32_t at[2];
    ScreenOf(unit, at);
    // Radar off: the 20-triangle sector of the sensor range (in map pixels, half the world
    // range) ahead of the heading.
    const CMapModeSensorRanges::MemberRow& row = sensors->GetRow(1);
    ASSERT_TRUE(row.shown);
    EXPECT_EQ(row.vertices[0].x, float(at[0]));
    const float sensor = unit->GetParam()->SensorRange * 0.5f;
    EXPECT_NEAR(row.vertices[11].x, float(at[0]) + GetSin((unit->GetYaw() - 5460 + 546 * 10) & 0xFFFF) * sensor, 0.01f);
    EXPECT_NEAR(row.vertices[11].y, float(at[1]) - GetCos((unit->GetYaw() - 5460 + 546 * 10) & 0xFFFF) * sensor, 0.01f);
    EXPECT_EQ(sensors->FanTriangles(1), 20);
    // Radar on: the full circle of the radar range.
    unit->SetRadarState(1);
    Frame(0, 0);
    EXPECT_EQ(sensors->FanTriangles(1), 128);
    const float radar = unit->GetParam()->RadarRange * 0.5f;
    EXPECT_NEAR(std::hypot(row.vertices[40].x - float(at[0]), row.vertices[40].y - float(at[1])), radar, 0.05f);

    // A probe's circle has the probe's detection radius on the map, and grows with the zoom.
    CProveBullet pool;
    BulletSetup setup;
    setup.Type = kBulletProbe;
    setup.EntryCount = 2;
    setup.Range = 300.0f;
    pool.Configure(setup, nullptr);
    CMapModeSensorRanges probes;
    probes.SetProbeCount(3);
    EXPECT_TRUE(probes.SetProbe(0, &pool, 0));
    EXPECT_FALSE(probes.SetProbe(3, &pool, 0));
    EXPECT_FALSE(probes.SetProbe(1, nullptr, 0));
    EXPECT_FLOAT_EQ(probes.GetProbes()[0].radius, 300.0f);
    const int32_t scroll[2] = {0, 0};
    probes.UpdateProbes(scroll, 1.0f);
    EXPECT_FALSE(probes.GetProbes()[0].shown);  // not placed yet
}

// A probe launcher holds more rounds (6) than its pool has entries (3): the map follows only
// the probes the pool can hold, each with the probe's detection radius in map pixels.
TEST_F(MapModeFixture, ProbesAreFollowedUpToThePoolAndCircledAtTheirRadius) {
    WeaponSetup setup;
    setup.Type = kWeaponProbe;
    CWeapon* launcher = world->GetWeaponMgr()->CreateWeapon(setup);
    ASSERT_NE(launcher, nullptr);
    ASSERT_TRUE(UnitOf(1)->SetWeapon(4, launcher));
    ASSERT_NE(launcher->GetBulletPool(), nullptr);
    const auto* pool = static_cast<const CProveBullet*>(launcher->GetBulletPool());
    ASSERT_GT(launcher->GetAmmo(), pool->GetEntryCount());
    MapMode probes(world, console.get());
    probes.Open(1);
    const auto& registered = probes.GetSensorRanges()->GetProbes();
    ASSERT_EQ(registered.size(), size_t(pool->GetEntryCount()));
    for (const auto& probe : registered) EXPECT_FLOAT_EQ(probe.radius, pool->GetRange());
    // Not placed yet: no circle.
    probes.SetInput(nullptr, nullptr);
    probes.Update();
    for (const auto& probe : registered) EXPECT_FALSE(probe.shown);
}

TEST(MapModeSensorRanges, APlacedProbesCircleIsItsDetectionRadiusTimesTheZoom) {
    InitMathTables();
    PlacedProbes pool;
    BulletSetup setup;
    setup.Type = kBulletProbe;
    setup.EntryCount = 2;
    setup.Range = 40.0f;
    pool.Configure(setup, nullptr);
    pool.Place(1, 600.0f, 1000.0f);
    CMapModeSensorRanges ranges;
    ranges.SetProbeCount(2);
    ASSERT_TRUE(ranges.SetProbe(0, &pool, 0));
    ASSERT_TRUE(ranges.SetProbe(1, &pool, 1));
    EXPECT_FLOAT_EQ(ranges.GetProbes()[1].radius, 40.0f);
    const int32_t scroll[2] = {-100, -300};
    for (float zoom : {1.0f, 0.5f, 2.0f}) {
        SCOPED_TRACE(zoom);
        ranges.SetZoom(zoom);
        ranges.UpdateProbes(scroll, zoom);
        EXPECT_FALSE(ranges.GetProbes()[0].shown) << "not placed";
        const CMapModeSensorRanges::Probe& probe = ranges.GetProbes()[1];
        ASSERT_TRUE(probe.shown);
        int32_t centre[2];
        MapMode::WorldToScreen(scroll, zoom, 600.0f, 1000.0f, centre);
        EXPECT_EQ(probe.x, centre[0]);
        EXPECT_EQ(probe.y, centre[1]);
        for (size_t i = 1; i < 130; i += 16)
            EXPECT_NEAR(std::hypot(probe.vertices[i].x - float(centre[0]), probe.vertices[i].y - float(centre[1])),
                        40.0f * zoom, 0.01f)
                << "rim vertex " << i;
    }
    // A probe placed at a position that is not a number has no circle.
    for (const auto& [x, z] : {std::pair{kNaN, 1000.0f}, std::pair{600.0f, -kInf}}) {
        pool.Place(1, x, z);
        ranges.UpdateProbes(scroll, 1.0f);
        EXPECT_FALSE(ranges.GetProbes()[1].shown) << x << " " << z;
    }
}

// A scripted map-mode session over the sample game's first mission: the player scrolls to the
// squad, drags a box around two computer squad mates, opens the move menu, places a route of
// three points and takes one back, watches the map drop the first point when the mates reach
// it, and picks an enemy's mark in attack mode. The mates' AIs receive every order with its
// parameters.
#include <cmath>

#include "game/ai/AiBase.h"
#include "game/ai/AiPowerLoader.h"
#include "game/battle/BattleMap.h"
#include "game/battle/PlayerController.h"
#include "game/battle/Squad.h"
#include "game/interface/MapModeCommandMenu.h"
#include "game/interface/MapModeCursor.h"
#include "game/units/Unit.h"
#include "platform/input/KeyCodes.h"
#include "tests/game/interface/map/MapModeFixture.h"

using namespace platform;

namespace {

// The menu: item 0 "移動" and 1 "攻撃" in the main box, line 0 "ルート移動" of the move menu.
constexpr int32_t kMoveItem[2] = {30, 203};
constexpr int32_t kAttackItem[2] = {30, 218};
constexpr int32_t kRouteMoveLine[2] = {120, 207};
// The route's three points on the screen once the view rests on the squad (scroll 0, -424).
constexpr int32_t kRoute[3][2] = {{200, 400}, {260, 380}, {300, 420}};

bool Near(const CVector3& a, const CVector3& b) { return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.z - b.z) < 0.01f; }

}  // namespace

TEST_F(MapModeFixture, ASessionOrdersTwoMatesAlongARouteAndAgainstAnEnemy) {
    // Left and S bring the squad's corner of the map into view; the scroll stops at its clamps.
    Hold(300, {DIK_LEFT, DIK_S});
    ASSERT_EQ(map->GetScroll()[0], 0);
    ASSERT_EQ(map->GetScroll()[1], -424);

    // A box around members 1 and 2 (x 316 and 332 in a row from 300 to 348, 16 apart).
    int32_t one[2], two[2];
    ScreenOf(UnitOf(1), one);
    ScreenOf(UnitOf(2), two);
    Drag(one[0] - 2, one[1] - 10, two[0] + 2, two[1] + 10);
    EXPECT_FALSE(map->IsSelected(0));
    EXPECT_TRUE(map->IsSelected(1));
    EXPECT_TRUE(map->IsSelected(2));
    EXPECT_FALSE(map->IsSelected(3));
    EXPECT_EQ(map->GetCommandMenu()->GetState(), CMapModeCommandMenu::kMain);

    // "移動" opens its sub-menu on hover; "ルート移動" enters route mode, and that click places
    // no point.
    Frame(kMoveItem[0], kMoveItem[1]);
    EXPECT_EQ(map->GetCommandMenu()->GetState(), CMapModeCommandMenu::kMoveMenu);
    Click(kRouteMoveLine[0], kRouteMoveLine[1]);
    ASSERT_EQ(map->GetPickMode(), MapMode::kPickRoute);
    EXPECT_EQ(map->GetRoutes()->GetCount(1), 0);

    CVector3 points[3];
    for (int p = 0; p < 3; ++p) {
        map->ScreenToMap(kRoute[p], &points[p]);
        ASSERT_FALSE(world->GetMap()->IsBlocked(points[p].x, points[p].z)) << p;
        Frame(kRoute[p][0], kRoute[p][1]);
        EXPECT_EQ(map->GetCursor()->GetState(), CMapModeCursor::kRoutePoint);
        Click(kRoute[p][0], kRoute[p][1]);
        for (int32_t slot : {1, 2}) {
            ASSERT_EQ(map->GetRoutes()->GetCount(slot), p + 1) << slot;
            ASSERT_EQ(AiOf(slot)->GetOrderState(), kAiRoute) << slot;
            ASSERT_EQ(AiOf(slot)->GetRouteCount(), p + 1) << slot;
            for (int q = 0; q <= p; ++q) EXPECT_TRUE(Near(AiOf(slot)->GetRoutePoint(q), points[q])) << slot << " " << q;
        }
    }
    EXPECT_EQ(map->GetRoutes()->GetCount(0), 0);
    EXPECT_EQ(map->GetRoutes()->GetCount(3), 0);
    auto* player = static_cast<CPlayerController*>(world->GetPlayerController());
    EXPECT_EQ(player->GetMemberOrder(1), kMoveRoute);
    EXPECT_EQ(player->GetMemberOrder(3), kMoveStop);

    // The right button takes the last point back: the mates get the two-point route.
    RightClick(kRoute[2][0], kRoute[2][1]);
    for (int32_t slot : {1, 2}) {
        EXPECT_EQ(map->GetRoutes()->GetCount(slot), 2) << slot;
        EXPECT_EQ(AiOf(slot)->GetRouteCount(), 2) << slot;
        EXPECT_TRUE(Near(map->GetRoutes()->GetPoints(slot)[1].Position, points[1])) << slot;
    }

    // The battle runs on; reaching the first point drops it from the map, the second stays.
    int frames = 0;
    while (map->GetRoutes()->GetCount(1) == 2 && frames < 3000) Step(1), ++frames;
    ASSERT_EQ(map->GetRoutes()->GetCount(1), 1) << "member 1 never reached its first point";
    EXPECT_TRUE(Near(map->GetRoutes()->GetPoints(1)[0].Position, points[1]));
    EXPECT_EQ(AiOf(1)->GetRouteIndex(), 1);

    // An enemy comes into the squad's sight ahead; "攻撃" and a click on its mark order the
    // attack.
    CUnit* enemy = world->GetUnitAt(4);
    enemy->SetPosition(CVector3(600.0f, world->GetMap()->GetGroundHeight(600.0f, 520.0f), 520.0f));
    Step(2);
    Frame(kAttackItem[0], kAttackItem[1]);
    Click(kAttackItem[0], kAttackItem[1]);
    ASSERT_EQ(map->GetPickMode(), MapMode::kPickAttack);
    int32_t at[2];
    ScreenOf(enemy, at);
    Frame(at[0], at[1]);
    EXPECT_EQ(map->GetCursor()->GetState(), CMapModeCursor::kAttackTarget);
    Click(at[0], at[1]);
    for (int32_t slot : {1, 2}) EXPECT_EQ(AiOf(slot)->GetTargetUnit(), enemy) << slot;
    EXPECT_EQ(AiOf(3)->GetTargetUnit(), nullptr);
    EXPECT_EQ(map->GetPickMode(), MapMode::kPickAttack);  // more targets may follow
    RightClick(at[0], at[1]);
    EXPECT_EQ(map->GetPickMode(), MapMode::kPickMembers);
}

// Member 3 alone selected by a click on its mark; each menu choice reaches its AI as the
// order with its parameter, is mirrored in the player controller's record of the member and
// ends in the resting pick mode.
TEST_F(MapModeFixture, EveryMenuOrderReachesTheSelectedMate) {
    Hold(300, {DIK_LEFT, DIK_S});
    int32_t at[2];
    ScreenOf(UnitOf(3), at);
    Click(at[0] + 8, at[1]);  // clear of member 2's symbol
    ASSERT_TRUE(map->IsSelected(3));
    ASSERT_FALSE(map->IsSelected(2));
    auto* player = static_cast<CPlayerController*>(world->GetPlayerController());
    const int32_t mateOrder = AiOf(2)->GetLastOrder().Code;
    struct Case {
        int32_t item[2], line[2];
        int32_t code, param;
        int32_t moveOrder, attackMode;  // -1: not this record
    } cases[] = {
        {{30, 203}, {120, 222}, kMsgFormation, world->GetPlayerSquad()->GetFormation(), kMoveFormation, -1},
        {{30, 203}, {120, 237}, kMsgStop, 0, kMoveStop, -1},
        {{30, 233}, {120, 248}, kMsgAttackMode, 5, -1, kModeSniping},
        {{30, 233}, {120, 263}, kMsgAttackMode, 7, -1, kModeHoldFire},
        {{30, 233}, {120, 233}, kMsgAttackMode, 0, -1, kModeNormal},
        {{30, 248}, {120, 248}, kMsgRadar, 0, -1, -1},
        {{30, 248}, {120, 263}, kMsgRadar, 1, -1, -1},
    };
    for (const Case& c : cases) {
        Frame(c.item[0], c.item[1]);
        Click(c.line[0], c.line[1]);
        const CMessage& order = AiOf(3)->GetLastOrder();
        EXPECT_EQ(order.Code, c.code) << c.line[1];
        EXPECT_EQ(order.Param, c.param) << c.line[1];
        EXPECT_EQ(order.Issuer, kIssuerPlayer);
        EXPECT_EQ(order.Destination, 1 << 3);
        if (c.moveOrder >= 0) { EXPECT_EQ(player->GetMemberOrder(3), c.moveOrder) << c.line[1]; }
        if (c.attackMode >= 0) { EXPECT_EQ(player->GetMemberAttackMode(3), c.attackMode) << c.line[1]; }
        EXPECT_EQ(map->GetPickMode(), MapMode::kPickMembers);
    }
    EXPECT_FALSE(AiOf(3)->WantsRadar());
    EXPECT_EQ(AiOf(2)->GetLastOrder().Code, mateOrder);  // the unselected mate heard nothing

    // Escort: the player's unit targets the friend under the pointer, and nobody when none is.
    Click(30, 263);
    ASSERT_EQ(map->GetPickMode(), MapMode::kPickEscort);
    int32_t two[2];
    ScreenOf(UnitOf(2), two);
    Frame(two[0] + 5, two[1]);
    EXPECT_EQ(map->GetCursor()->GetState(), CMapModeCursor::kEscortTarget);
    EXPECT_EQ(world->GetPlayerUnit()->GetTarget(), UnitOf(2));
    Frame(500, 200);
    EXPECT_EQ(map->GetCursor()->GetState(), CMapModeCursor::kNoTarget);
    EXPECT_EQ(world->GetPlayerUnit()->GetTarget(), nullptr);
    RightClick(500, 200);
    EXPECT_EQ(map->GetPickMode(), MapMode::kPickMembers);

    // Scan: an enemy in sight that is not scanned yet.
    CUnit* enemy = world->GetUnitAt(5);
    enemy->SetPosition(CVector3(330.0f, world->GetMap()->GetGroundHeight(330.0f, 420.0f), 420.0f));
    Step(2);
    Frame(30, 248);
    Click(120, 278);
    ASSERT_EQ(map->GetPickMode(), MapMode::kPickScan);
    int32_t seen[2];
    ScreenOf(enemy, seen);
    Frame(seen[0], seen[1]);
    EXPECT_EQ(map->GetCursor()->GetState(), CMapModeCursor::kScanTarget);
    Click(seen[0], seen[1]);
    EXPECT_EQ(AiOf(3)->GetLastOrder().Code, kMsgScan);
    EXPECT_EQ(AiOf(3)->GetLastOrder().Param, world->GetUnitIndex(enemy));
    RightClick(seen[0], seen[1]);

    // Probe: the point under the pointer, and back to the resting mode.
    Click(30, 278);
    ASSERT_EQ(map->GetPickMode(), MapMode::kPickProbe);
    const int32_t ground[2] = {250, 300};
    CVector3 point;
    map->ScreenToMap(ground, &point);
    Frame(ground[0], ground[1]);
    EXPECT_EQ(map->GetCursor()->GetState(), CMapModeCursor::kProbePoint);
    Click(ground[0], ground[1]);
    const CMessage& probe = AiOf(3)->GetLastOrder();
    EXPECT_EQ(probe.Code, kMsgProbe);
    EXPECT_EQ(probe.Param, 1);
    EXPECT_EQ(probe.Route[0].Used, 0);
    EXPECT_TRUE(Near(probe.Route[0].Position, point));
    EXPECT_EQ(map->GetPickMode(), MapMode::kPickMembers);

    // The pause button switches the battle's pause.
    const bool paused = world->IsPaused();
    Click(20, 20);
    EXPECT_NE(world->IsPaused(), paused);
}

// Both buttons let go in the same frame: the pick mode's left-release step runs, then its
// right-release step. Member 3 alone is selected; the pointer rests on an enemy it sees and
// has not scanned, or on open ground.
TEST_F(MapModeFixture, BothButtonsReleasedTogetherRunTheLeftStepThenTheRightStep) {
    Hold(300, {DIK_LEFT, DIK_S});
    int32_t at[2];
    ScreenOf(UnitOf(3), at);
    Click(at[0] + 8, at[1]);
    ASSERT_TRUE(map->IsSelected(3));
    CUnit* enemy = world->GetUnitAt(5);
    enemy->SetPosition(CVector3(330.0f, world->GetMap()->GetGroundHeight(330.0f, 420.0f), 420.0f));
    Step(2);
    int32_t seen[2];
    ScreenOf(enemy, seen);
    const int32_t ground[2] = {250, 300};
    struct Case {
        const char* what;
        int32_t hover[2], choice[2];  // the menu spot hovered, then the one clicked
        const int32_t* at;            // where both buttons go up together
        int32_t mode;                 // the pick mode the choice enters
        int32_t code;                 // the last order member 3 heard
        int32_t modeAfter;
    } cases[] = {
        // The point goes in and comes out again: the route order, then the stop.
        {"route", {30, 203}, {120, 207}, ground, MapMode::kPickRoute, kMsgStop, MapMode::kPickRoute},
        // The order goes out, then the right button leaves the mode.
        {"attack", {30, 218}, {30, 218}, seen, MapMode::kPickAttack, kMsgAttack, MapMode::kPickMembers},
        {"scan", {30, 248}, {120, 278}, seen, MapMode::kPickScan, kMsgScan, MapMode::kPickMembers},
        {"probe", {30, 278}, {30, 278}, ground, MapMode::kPickProbe, kMsgProbe, MapMode::kPickMembers},
    };
    for (const Case& c : cases) {
        Frame(c.hover[0], c.hover[1]);
        Click(c.choice[0], c.choice[1]);
        ASSERT_EQ(map->GetPickMode(), c.mode) << c.what;
        Frame(c.at[0], c.at[1]);
        Frame(c.at[0], c.at[1], true, true);
        Frame(c.at[0], c.at[1]);
        EXPECT_EQ(AiOf(3)->GetLastOrder().Code, c.code) << c.what;
        EXPECT_EQ(map->GetRoutes()->GetCount(3), 0) << c.what;
        EXPECT_EQ(map->GetPickMode(), c.modeAfter) << c.what;
        for (int i = 0; i < 3 && map->GetPickMode() != MapMode::kPickMembers; ++i) RightClick(c.at[0], c.at[1]);
        ASSERT_EQ(map->GetPickMode(), MapMode::kPickMembers) << c.what;
    }
}

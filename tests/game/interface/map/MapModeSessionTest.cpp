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

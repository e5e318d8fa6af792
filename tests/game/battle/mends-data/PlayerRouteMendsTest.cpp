// A looping route order (parameter 6-10) given to the player: the route counts the parameter
// in points to reach, the player walks the loop's points once, never toward a point the
// order does not hold, and the map shows the loop's points.
#include <gtest/gtest.h>

#include "game/ai/AiMgr.h"
#include "game/battle/ControllerSetup.h"
#include "game/battle/MissionData.h"
#include "game/battle/PlayerController.h"
#include "game/interface/ConsoleSystem.h"
#include "game/interface/MapMode.h"
#include "game/interface/MapModeRoutes.h"
#include "game/interface/ObjectivePanel.h"
#include "game/interface/WaypointMarker.h"
#include "tests/game/battle/BattleTestSupport.h"

namespace {

class LoopingRouteTest : public WorldTest {
protected:
    void SetUp() override {
        CSquad* squad = AddSquad(kSquadSingle, 0);
        unit = AddUnit(squad->GetMember(0), 0);
        ControllerSetup setup;
        setup.Kind = kControllerPlayer;
        setup.Squad = squad;
        setup.Member = squad->GetMember(0);
        setup.Unit = unit;
        player = world.GetAiMgr()->CreatePlayerController(setup);
        squad->GetMember(0)->AttachController(player);
        world.SetupMission(&data);
        world.SetConsole(&console);
        world.SetMapMode(&map);
    }

    CMissionData data;
    ConsoleSystem console{&world, ""};
    MapMode map{&world, &console};
    FakeUnit* unit = nullptr;
    CPlayerController* player = nullptr;
};

TEST_F(LoopingRouteTest, TheLoopIsWalkedOnceAndTheCountEndsAtItsLastPoint) {
    CMessage order;
    order.Code = kMsgRoute;
    order.Param = 7;  // a loop of two points
    order.Target = -1;
    order.Route[0] = {1, CVector3(10.0f, 0.0f, 0.0f)};
    order.Route[1] = {1, CVector3(20.0f, 0.0f, 0.0f)};
    for (int i = 2; i < kRoutePoints; ++i) order.Route[i] = {0, CVector3(900.0f, 0.0f, 900.0f)};
    player->HandleOrder(order);
    EXPECT_EQ(player->GetRouteCount(), 7);
    EXPECT_EQ(map.GetRoutes()->GetCount(0), 2);
    CWaypointMarker* marker = console.GetWaypointMarker();
    EXPECT_EQ(marker->GetPoint().x, 10.0f);

    unit->SetPosition(10.0f, 0.0f, 0.0f);
    player->Update();
    EXPECT_EQ(player->GetRouteCount(), 6);
    EXPECT_EQ(marker->GetPoint().x, 20.0f);
    unit->SetPosition(20.0f, 0.0f, 0.0f);
    for (int frame = 0; frame < 10 && player->GetRouteCount() > 0; ++frame) {
        player->Update();
        if (marker->IsVisible()) { EXPECT_EQ(marker->GetPoint().x, 20.0f) << "toward a point the order lacks"; }
    }
    EXPECT_EQ(player->GetRouteCount(), 0);
    EXPECT_EQ(console.GetObjectivePanel()->GetOrderLine(2)->State, kLineDone);
    EXPECT_FALSE(marker->IsVisible());
}

}  // namespace

// Calls from network threads: queued and applied at the start of the next battle step; a
// remote player's input handed over through the ring while the battle runs.
#include <atomic>
#include <thread>

#include "BattleTestSupport.h"
#include "game/ai/AiMgr.h"
#include "game/battle/ControllerSetup.h"
#include "game/battle/RemoteController.h"
#include "game/interface/ConsoleSystem.h"
#include "game/interface/MapMode.h"
#include "game/shell/InputRecorder.h"

namespace {

// Notes, at each of its steps, how many orders it had received by then.
class StepWatcher : public RecordingController {
public:
    using RecordingController::RecordingController;
    // Takes its count when the controller is stepped, so an order that arrived before the step is
    // included and one that arrived later is not.
    bool Update() override {
        ordersAtStep.push_back(orders.size());
        return true;
    }
    // One entry per step. Reading 1 in the first entry shows that the order was already there when
    // the first step reached this controller; the final size of orders could not show that.
    std::vector<size_t> ordersAtStep;
};

// Destination is a mask with one bit per member slot, so slot 1 gives 2. Param carries the number
// by which the tests recognise the order again.
CMessage ToSlot(int32_t slot, int32_t param) {
    CMessage message;
    message.Code = kMsgAttackMode;
    message.Destination = 1 << slot;
    message.Param = param;
    message.Target = -1;
    return message;
}

}  // namespace

TEST_F(WorldTest, NetworkCallsWaitForTheStartOfTheStep) {
    CSquad* squad = AddSquad(kSquadNetFox, 0);
    squad->GetMember(0)->AttachController(new RecordingController(&world, kControllerPlayer));
    auto* watcher = new StepWatcher(&world, kControllerRemote);
    squad->GetMember(1)->AttachController(watcher);
    AddUnit(squad->GetMember(1), 0);
    world.SetupMission(nullptr);
    ConsoleSystem console(&world, "");
    MapMode map(&world, &console);
    world.SetConsole(&console);
    world.SetMapMode(&map);
    RoutePoint points[2];
    map.GetRoutes()->SetRoute(1, 2, points);

    // The calls have to come from a second thread, because the same calls made by the thread that
    // steps the world take effect immediately, as the end of the test shows.
    std::thread network([&] {
        world.DeliverMessage(0, 1, ToSlot(1, 5));
        world.ShowMessage("net");
        world.OnWaypointReachedAt(0, 1);
    });
    // Joining first means that the checks below read the world while no other thread touches it.
    network.join();
    EXPECT_TRUE(watcher->orders.empty());
    EXPECT_EQ(console.GetMessageLog()->GetLineCount(), 0);
    EXPECT_EQ(map.GetRoutes()->GetCount(1), 2);

    world.Update();
    ASSERT_EQ(watcher->ordersAtStep.size(), 1u);
    EXPECT_EQ(watcher->ordersAtStep[0], 1u);  // applied before the squads stepped
    EXPECT_EQ(watcher->orders[0].Param, 5);
    ASSERT_EQ(console.GetMessageLog()->GetLineCount(), 1);
    EXPECT_STREQ(console.GetMessageLog()->GetLine(0), "net");
    // The queued waypoint call takes one point off the two set above.
    EXPECT_EQ(map.GetRoutes()->GetCount(1), 1);

    world.DeliverMessage(0, 1, ToSlot(1, 7));  // the application thread's own calls act at once
    EXPECT_EQ(watcher->orders.size(), 2u);
}

TEST_F(WorldTest, RemoteInputAndOrdersFromASendingThreadWhileTheBattleRuns) {
    constexpr int kStates = 300;
    constexpr int kOrders = 50;
    CSquad* squad = AddSquad(kSquadNetHound, 1);
    FakeUnit* unit = AddUnit(squad->GetMember(0), 1);
    ControllerSetup setup;
    setup.Kind = kControllerRemote;
    setup.Unit = unit;
    squad->GetMember(0)->AttachController(world.GetAiMgr()->CreateRemoteController(setup));
    auto* recorder = new RecordingController(&world);
    squad->GetMember(1)->AttachController(recorder);

    std::atomic<int> consumed{0};
    std::thread network([&] {
        for (int i = 0; i < kStates; ++i) {
            // With i states pushed, i minus consumed are still waiting. The sender holds back at
            // kRingSize - 1 so that no state is pushed into a full ring. The acquire load pairs
            // with the release store in the main loop.
            while (i - consumed.load(std::memory_order_acquire) >= CRemoteController::kRingSize - 1) {
                std::this_thread::yield();
            }
            ActionState state{};
            state.forward = static_cast<float>(i);
            world.PushRemoteInput(0, 0, state);
            if (i < kOrders) {
                world.DeliverMessage(0, 0, ToSlot(1, i));
            }
        }
    });
    std::vector<float> applied;
    // At most one value is noted per step. If a step consumed two states, the first would be
    // missing from applied and the comparison at the end would fail.
    while (static_cast<int>(applied.size()) < kStates) {
        world.Update();
        if (unit->controls > static_cast<int>(applied.size())) {
            applied.push_back(unit->GetControl().Forward);
            // Published after the control has been read, so the sender gains room only for states
            // that are already noted.
            consumed.store(unit->controls, std::memory_order_release);
        }
        std::this_thread::yield();
    }
    network.join();
    // After the join no more orders can be queued, so this step applies whatever came in after the
    // loop's last step.
    world.Update();

    for (int i = 0; i < kStates; ++i) {
        ASSERT_EQ(applied[i], static_cast<float>(i));
    }
    ASSERT_EQ(recorder->orders.size(), static_cast<size_t>(kOrders));
    for (int i = 0; i < kOrders; ++i) {
        EXPECT_EQ(recorder->orders[i].Param, i);
    }
}

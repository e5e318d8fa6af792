// The network game manager in a battle of the sample game on the in-memory network, every
// machine's traffic tapped: a host that reports none of its computer-driven machines' targets, a
// chat line delivered into a battle's message log, and the echo's elapsed time logged outside a
// battle too.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BattleTracking.h"
#include "apps/battlerun/NetBattleRig.h"
#include "game/battle/BattleScene.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/battle/UnitController.h"
#include "game/interface/ConsoleSystem.h"
#include "game/interface/MessageLog.h"
#include "game/net/GameProtocol.h"
#include "game/net/NetClient.h"
#include "game/net/NetGame.h"
#include "game/net/NetServer.h"
#include "game/net/YPlayClient.h"
#include "game/net/YPlaySession.h"
#include "game/units/Unit.h"
#include "platform/net/MemoryHub.h"
#include "platform/time/Clock.h"
#include "tests/game/net/DebugLogLines.h"
#include "tests/game/net/SampleGameSuite.h"

namespace {

using namespace platform::net;

// A network battle of the sample game on the in-memory network, every machine's traffic tapped.
class NetBattleMessages : public SampleGameSuite {
protected:
    void Gather(int32_t players, int32_t mission) {
        rig = std::make_unique<CNetBattleRig>(
            [this] {
                traffic.push_back(std::make_unique<Traffic>());
                traffic.back()->frame = &frame;
                return std::make_unique<Tap>(hub.CreateEndpoint(), traffic.back().get());
            },
            [this] { hub.Step(); }, "hub");
        ASSERT_TRUE(rig->Gather(players, mission)) << rig->GetError();
    }
    void Step() {
        frame = rig->GetFrame();
        rig->Step();
    }
    CBattleWorld& World(size_t machine) { return *rig->At(machine)->World(); }

    MemoryHub hub{11};
    int32_t frame = 0;
    std::vector<std::unique_ptr<Traffic>> traffic;  // the host's first
    std::unique_ptr<CNetBattleRig> rig;
};

TEST_F(NetBattleMessages, TheHostReportsNoneOfItsComputerDrivenMachinesTargets) {
    Gather(2, 1);  // the co-operative mission whose enemies soon come within reach
    ASSERT_TRUE(rig->Start()) << rig->GetError();
    // Every computer-driven machine's target on the host, step by step: they change.
    std::vector<const CUnit*> computer;
    for (CSquad* squad = World(0).GetFirstSquad(); squad; squad = static_cast<CSquad*>(squad->GetNext())) {
        for (int32_t slot = 0; slot < 4; ++slot) {
            const CSquadMember* member = squad->GetMember(slot);
            if (member && member->GetUnit() && member->GetController() && member->GetController()->GetKind() == kControllerAi)
                computer.push_back(member->GetUnit());
        }
    }
    ASSERT_FALSE(computer.empty());
    std::vector<const CUnit*> targets(computer.size(), nullptr);
    int32_t changes = 0;
    for (int32_t n = 0; n < 600; ++n) {
        Step();
        for (size_t i = 0; i < computer.size(); ++i) {
            if (computer[i]->GetTarget() != targets[i]) ++changes;
            targets[i] = computer[i]->GetTarget();
        }
    }
    EXPECT_GT(changes, 0) << "the computer chose targets";
    for (const auto& machine : traffic) {
        for (const Traffic::Entry& e : machine->sent) EXPECT_NE(e.message.id, kMsgAiTargets) << "frame " << e.frame;
    }
}

TEST_F(NetBattleMessages, AChatLineDeliveredInBattleGoesToTheConsolesMessageLog) {
    Gather(2, 1);
    ASSERT_TRUE(rig->Start()) << rig->GetError();
    Step();
    CNetGame& client = *rig->At(1)->net;
    ASSERT_EQ(client.GetMenuLink(), nullptr);
    ASSERT_NE(client.GetBattleLink(), nullptr);
    const CMessageLog* log = rig->At(1)->scene->GetConsole()->GetMessageLog();
    ASSERT_TRUE(client.GetSession()->AddChat(rig->At(0)->Id(), "over the hill"));
    const int32_t before = log->GetLineCount();
    EXPECT_TRUE(client.DeliverChat());
    ASSERT_EQ(log->GetLineCount(), before + 1);
    EXPECT_STREQ(log->GetLine(log->GetLineCount() - 1), "over the hill");
}

TEST_F(NetBattleMessages, AClientLogsTheTimeAnEchoTookOutsideABattleToo) {
    LogLines log;
    Gather(2, 0);
    const auto echo = [&] {
        const uint32_t sent = platform::MonotonicMilliseconds() - 250;
        rig->At(0)->net->GetServer()->EchoPing(rig->At(1)->Id(), static_cast<int32_t>(sent));
        hub.Step();
        rig->At(1)->net->GetClient()->GetEngineClient()->Pump();
        const std::string prefix = "テストメッセージPing時間(";
        for (const std::string& line : log.Lines()) {
            if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
        }
        return -1L;
    };
    const long elapsed = echo();
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, 250 + 10000) << "the elapsed time, not the time sent";
}

}  // namespace

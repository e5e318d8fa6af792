// Honest players far away in a network battle: each client reaches the host over ENet through a
// relay on 127.0.0.1 that holds every datagram for a while each way, at the game's pace. Whatever
// the host checks of what a player sends (its seat, where its machine can be, how far it can have
// gone), and whatever a client checks of what the host sends, lets an honest player through:
// nothing either side sends is refused and every player stays in, also when the link falls
// silent for a while and what it held back arrives at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DelayRelay.h"
#include "apps/battlerun/InputScript.h"
#include "apps/battlerun/NetBattleRig.h"
#include "game/net/NetClient.h"
#include "game/net/NetServer.h"
#include "game/net/YPlaySession.h"
#include "game/shell/Config.h"
#include "platform/net/EnetTransport.h"
#include "tests/game/net/SampleGameSuite.h"

namespace {

using namespace platform::net;

// A machine's ENet transport whose searches and joins go through a relay of its own to the
// port searched.
class RelayedTransport final : public Transport {
public:
    RelayedTransport(int32_t oneWayMs, std::vector<DelayRelay*>* relays) : m_oneWayMs(oneWayMs), m_relays(relays) {}

    bool Host(const HostOptions& options, PlayerId& hostPlayer) override { return m_inner.Host(options, hostPlayer); }
    uint16_t GetPort() const override { return m_inner.GetPort(); }
    bool Search(const Guid& application, const std::string& address, uint16_t port) override {
        if (!m_relay) {
            m_relay = std::make_unique<DelayRelay>(port, m_oneWayMs);
            m_relays->push_back(m_relay.get());
        }
        return m_relay->Port() != 0 && m_inner.Search(application, address, m_relay->Port());
    }
    void CancelSearch() override { m_inner.CancelSearch(); }
    JoinResult Join(const JoinRequest& request, JoinAnswer& answer) override { return m_inner.Join(request, answer); }
    bool Send(PlayerId to, const void* data, size_t size, Channel channel) override {
        return m_inner.Send(to, data, size, channel);
    }
    void Disconnect(PlayerId player) override { m_inner.Disconnect(player); }
    void Close() override { m_inner.Close(); }
    bool Poll(NetEvent& event) override { return m_inner.Poll(event); }

private:
    int32_t m_oneWayMs;
    std::vector<DelayRelay*>* m_relays;
    std::unique_ptr<DelayRelay> m_relay;  // outlives the transport's last words
    EnetTransport m_inner{EnetOptions{"127.0.0.1"}};
};

constexpr const char* kHostScript = "0-239 forward\n240-419 forward turn=3 fire\n420-3599 forward fire turn=-1\n";
constexpr const char* kClientScript = "0-179 forward dash right\n180-299 fire turn=-4\n300-3599 forward fire turn=2 left\n";

struct DistantRow {
    const char* rule;
    int32_t mission;   // 0 co-operative, 2 versus
    int32_t oneWayMs;
    int32_t steps;
    int32_t silentFrom;  // the step from which the link is silent for silentSteps (0: never)
    int32_t silentSteps;
};

class DistantBattle : public SampleGameSuite {};

TEST_F(DistantBattle, HonestPlayersFarAwayAreNeverRefusedAndStayIn) {
    const DistantRow rows[] = {
        {"co-operative, 50 ms round trip", 0, 25, 600, 0, 0},
        {"versus, 50 ms round trip", 2, 25, 600, 0, 0},
        {"co-operative, 50 ms round trip, silent for 3 s", 0, 25, 600, 200, 180},
    };
    CConfig config(".");
    config.Load();
    for (const DistantRow& row : rows) {
        SCOPED_TRACE(row.rule);
        std::vector<DelayRelay*> relays;
        CNetBattleRig rig([&] { return std::make_unique<RelayedTransport>(row.oneWayMs, &relays); }, EnetCarry(), "127.0.0.1");
        ASSERT_TRUE(rig.Gather(2, row.mission)) << rig.GetError();
        CInputScript scripts[2];
        std::string error;
        ASSERT_TRUE(scripts[0].Parse(kHostScript, config.GetSettings()->keys, error)) << error;
        ASSERT_TRUE(scripts[1].Parse(kClientScript, config.GetSettings()->keys, error)) << error;
        rig.At(0)->script = &scripts[0];
        rig.At(1)->script = &scripts[1];
        ASSERT_TRUE(rig.Start()) << rig.GetError();
        const uint32_t client = rig.At(1)->Id();
        for (int32_t step = 0; step < row.steps; ++step) {
            const bool silent = row.silentSteps > 0 && step >= row.silentFrom && step < row.silentFrom + row.silentSteps;
            for (DelayRelay* relay : relays) relay->SetSilent(silent);
            rig.Step();
        }
        const CNetServer& host = *rig.At(0)->net->GetServer();
        EXPECT_EQ(host.GetRefusedCount(client), 0) << "the host refused what the honest client sent";
        EXPECT_EQ(rig.At(1)->net->GetClient()->GetRefusedCount(), 0) << "the client refused what the honest host sent";
        EXPECT_NE(rig.At(0)->net->GetSession()->FindPlayer(client), nullptr) << "the client was turned out";
        EXPECT_EQ(rig.At(1)->net->GetPlayerList()->count, 2) << "the client lost the session";
        rig.Finish();
    }
}

}  // namespace

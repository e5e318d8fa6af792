// Forged packets against a lobby host over real UDP on 127.0.0.1, as an attacker on the same
// network sends them (any sender address, through a raw socket: the rows are skipped where that
// is not allowed): each row shows what the honest player gets.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ForgedPackets.h"
#include "HostilePeers.h"
#include "LobbyMachine.h"
#include "game/net/EngineMessages.h"
#include "game/net/GameProtocol.h"
#include "game/net/YPlaySession.h"
#include "platform/net/ControlMessages.h"

namespace {

using platform::net::Guid;
using platform::net::kControlMagic;

class ForgedPackets : public testing::Test {
protected:
    void SetUp() override {
        if (!forger.IsOpen()) GTEST_SKIP() << "raw sockets need root";
        host = std::make_unique<LobbyMachine>(kNetRoleHostAndPlayer);
        ASSERT_TRUE(HostLobby(*host, "Boss", 8));
        port = HostPort(*host);
    }

    // An honest player joins (within the join's own five seconds) and leaves again; whether it
    // got in and the host saw it come and go.
    bool HonestComesAndGoes(const std::string& name) {
        LobbyMachine honest(kNetRoleClient);
        if (!JoinLobby(honest, port, name.c_str())) return false;
        if (!PumpUntil({host.get(), &honest}, [&] { return host->menus.Room().size() == 2; })) return false;
        honest.net.SetRole(kNetRoleClient);  // leaves
        return PumpUntil({host.get()}, [&] { return host->menus.Room().size() == 1; });
    }

    // The victim joins and is seen in the host's room: its port, 0 when it did not get in.
    uint16_t JoinVictim(HostileClient& victim) {
        if (!victim.Join(port, "Victim") || !PumpUntil({host.get()}, [&] { return host->menus.Room().size() == 2; })) return 0;
        return victim.Transport().GetPort();
    }

    // Whether an honest search of five tries over five seconds finds the session.
    bool Found(platform::net::EnetTransport& searcher) {
        if (!searcher.Search(kApplicationGuid, "127.0.0.1", port)) return false;
        const int64_t deadline = NowMs() + 5500;
        platform::net::NetEvent event;
        while (NowMs() < deadline) {
            UpdateAll({host.get()});
            while (searcher.Poll(event)) {
                if (event.kind == platform::net::NetEvent::Kind::SessionFound && event.session.port == port) return true;
            }
            SleepMs(2);
        }
        return false;
    }

    ForgedSender forger;
    std::unique_ptr<LobbyMachine> host;
    uint16_t port = 0;
};

// Connection requests that never go further hold none of the host's connections that honest
// joins need: each honest player in turn gets in within the join's time limit.
TEST_F(ForgedPackets, HalfOpenConnectionFloodsKeepNoHonestJoinOut) {
    std::mt19937 random(11);
    struct Flood {
        const char* rule;
        std::function<Forged(uint64_t)> make;  // empty: the ticketed sender at 127.0.0.8
    };
    const Flood rows[] = {
        {"from thousands of forged senders",
         [&](uint64_t n) {
             return Forged{LoopbackHost(2, uint8_t(n >> 8), uint8_t(n)), uint16_t(1024 + n % 50000),
                           EnetConnectRequest(uint32_t(random()), kControlMagic)};
         }},
        {"from one forged sender", [&](uint64_t) { return Forged{LoopbackHost(0, 0, 9), 4000, EnetConnectRequest(uint32_t(random()), uint32_t(random()))}; }},
        {"from one sender that asks for its tickets", {}},
    };
    for (const Flood& row : rows) {
        SCOPED_TRACE(row.rule);
        std::unique_ptr<ForgedFlood> forged;
        std::unique_ptr<TicketedHalfOpenFlood> ticketed;
        if (row.make) {
            forged = std::make_unique<ForgedFlood>(forger, port, 100, row.make);
        } else {
            ticketed = std::make_unique<TicketedHalfOpenFlood>(port, 100);
        }
        // Under way for longer than the host has connections to spare.
        ASSERT_TRUE(PumpUntil({host.get()}, [&] { return (forged ? forged->Sent() : ticketed->Sent()) >= 100; }, 20000));
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(HonestComesAndGoes("Honest" + std::to_string(i))) << "honest join " << i << " was kept out";
        }
    }
}

// ENet's disconnect names no more than the peer's address, index and a 2-bit session: forged
// ones for every index and session, to the host as from the player and to the player as from
// the host, throw nobody out, and a player's own leave is still seen at once.
TEST_F(ForgedPackets, ForgedDisconnectsThrowNoPlayerOut) {
    HostileClient victim;
    const uint16_t victimPort = JoinVictim(victim);
    ASSERT_NE(victimPort, 0);
    std::mt19937 random(5);
    for (int round = 0; round < 3; ++round) {
        for (uint16_t index = 0; index < 16; ++index) {
            for (uint8_t session = 0; session < 4; ++session) {
                for (bool reliable : {false, true}) {
                    const uint32_t data = round == 0 ? 1 : uint32_t(random());  // ENet's bye data, or a guess
                    const uint32_t guessedId = uint32_t(random());
                    forger.Send(LoopbackHost(0, 0, 1), victimPort, port, EnetDisconnect(index, session, guessedId, data, reliable));
                    forger.Send(LoopbackHost(0, 0, 1), port, victimPort, EnetDisconnect(index, session, guessedId, data, reliable));
                }
            }
        }
    }
    PumpUntil({host.get()}, [] { return false; }, 1000);
    EXPECT_EQ(host->menus.Room().size(), 2u) << "the host let the victim go";
    EXPECT_FALSE(victim.IsTurnedOut());
    // The victim still speaks to the host and hears it.
    const size_t heard = victim.Received();
    host->net.SendChat(0, 0, "still here?");
    EXPECT_TRUE(PumpUntil({host.get()}, [&] { return victim.Received() > heard; })) << "the victim lost the host";
    const int64_t start = NowMs();
    victim.Transport().Close();
    EXPECT_TRUE(PumpUntil({host.get()}, [&] { return host->menus.Room().size() == 1; }, 2000)) << "a real leave went unseen";
    EXPECT_LT(NowMs() - start, 2000);
}

// Any other command of ENet's names no more than the player's address, port, peer index and
// 2-bit session either: sends forged as from the player for the host's first peer indexes (the
// player came first and took the first) and every session, each datagram a chat line in its name
// seven times over (as many as fit), past the player's packet rate. None is taken: the player
// stays, nothing is refused it, no forged line is heard, and its own lines arrive.
TEST_F(ForgedPackets, ForgedSendsNeitherSpeakForAPlayerNorThrowItOut) {
    HostileClient victim;
    const uint16_t victimPort = JoinVictim(victim);
    ASSERT_NE(victimPort, 0);
    constexpr uint32_t kTargets = 4 * 4;  // peer indexes and sessions
    constexpr uint16_t kSendsPerDatagram = 7;  // within ENet's largest datagram
    constexpr uint8_t kSequencedChannel = 1;  // the victim sends nothing reliable on it
    const Bytes forgedLine = EncodeChatRequestMsg(0, 0, "forged");
    std::mt19937 random(17);  // the flood's thread alone draws from it
    std::vector<std::string> honestLines;
    {
        // Every target gets a hundred datagrams a second, unreliable sends numbered on.
        ForgedFlood flood(forger, port, 100 * kTargets, [&](uint64_t n) {
            const uint32_t target = uint32_t(n % kTargets);
            const uint16_t first = uint16_t(n / kTargets * kSendsPerDatagram + 1);
            return Forged{LoopbackHost(0, 0, 1), victimPort,
                          EnetUnreliableSends(uint16_t(target / 4), uint8_t(target % 4), uint32_t(random()), kSequencedChannel,
                                              first, kSendsPerDatagram, forgedLine)};
        });
        // Three seconds, longer on a busy machine until the flood has sent two seconds' worth.
        constexpr uint64_t kEnough = 100u * kTargets * 2;
        const int64_t start = NowMs();
        while ((NowMs() - start < 3000 || flood.Sent() < kEnough) && NowMs() - start < 20000) {
            if (honestLines.size() < size_t((NowMs() - start) / 500 + 1)) {
                honestLines.push_back("honest " + std::to_string(honestLines.size()));
                victim.Send(EncodeChatRequestMsg(0, 0, honestLines.back().c_str()));
            }
            PumpUntil({host.get()}, [] { return false; }, 20);
        }
        EXPECT_GE(flood.Sent(), kEnough) << "the flood fell behind";
    }
    PumpUntil({host.get()}, [] { return false; }, 500);
    EXPECT_EQ(host->menus.Room().size(), 2u) << "the host let the victim go";
    EXPECT_FALSE(victim.IsTurnedOut());
    EXPECT_EQ(host->net.GetServer()->GetRefusedCount(victim.Id()), 0);
    std::vector<std::string> heard;
    for (const ChatLogLine& line : host->menus.roster.GetChatLog()) {
        if (line.playerId == int32_t(victim.Id())) heard.push_back(line.text);
    }
    EXPECT_EQ(heard, honestLines) << "the host heard forged lines or lost honest ones";
}

// Search requests by the thousand, with the victim's own address and port or from thousands of
// forged senders: every honest search (five tries over five seconds) finds the session, a
// player who typed the address joins.
TEST_F(ForgedPackets, HonestSearchesAreAnsweredUnderForgedSearchFloods) {
    platform::net::EnetTransport searcher([] {
        platform::net::EnetOptions options;
        options.bindAddress = "127.0.0.1";
        return options;
    }());
    ASSERT_TRUE(Found(searcher)) << "no answer without a flood";
    const uint16_t searcherPort = searcher.GetPort();
    ASSERT_NE(searcherPort, 0);
    const Bytes request = platform::net::EncodeSearchRequest({kApplicationGuid, 77});
    struct Flood {
        const char* rule;
        uint32_t perSecond;
        std::function<Forged(uint64_t)> make;
    };
    const Flood rows[] = {
        {"as the searcher itself", 2000, [&](uint64_t) { return Forged{LoopbackHost(0, 0, 1), searcherPort, request}; }},
        {"from thousands of forged senders, far above any total a host could answer", 10000,
         [&](uint64_t n) { return Forged{LoopbackHost(3, uint8_t(n >> 8), uint8_t(n)), uint16_t(1024 + n % 60000), request}; }},
    };
    for (const Flood& row : rows) {
        SCOPED_TRACE(row.rule);
        ForgedFlood flood(forger, port, row.perSecond, row.make);
        ASSERT_TRUE(PumpUntil({host.get()}, [&] { return flood.Sent() >= row.perSecond / 2; }, 20000));
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(Found(searcher)) << "honest search " << i << " went unanswered";
        LobbyMachine typed(kNetRoleClient);
        EXPECT_TRUE(JoinLobby(typed, port, "Typed")) << "a join by the typed address failed";
    }
}

// Each player has its own share of the host's inbox while the host does not take its events:
// however many others flood, a player sending at a human rate is never turned out and every
// message of its arrives.
TEST(HostInboxShares, SeveralFloodersTurnOutNoBystander) {
    struct Row {
        const char* rule;
        size_t flooders;
        uint32_t floodPerSecond;  // 0: each sends past its share at once
        int32_t seconds;
        bool floodersOut;
    };
    const Row rows[] = {
        {"four players at 140 a second beside the bystander's 200", 4, 140, 6, false},
        {"four players each past its share at once", 4, 0, 3, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        const std::unique_ptr<platform::net::EnetTransport> hosting = InboxHost("Shares");
        ASSERT_TRUE(hosting);
        platform::net::EnetTransport& host = *hosting;
        std::vector<std::unique_ptr<HostileClient>> flooders;
        for (size_t i = 0; i < row.flooders; ++i) {
            flooders.push_back(std::make_unique<HostileClient>());
            ASSERT_TRUE(flooders.back()->Join(host.GetPort(), ("Flooder" + std::to_string(i)).c_str()));
        }
        HostileClient bystander;
        ASSERT_TRUE(bystander.Join(host.GetPort(), "Bystander"));
        const Bytes flood = Flag(kMsgMemberMode, 0, 15);
        if (row.floodPerSecond == 0) {
            for (auto& flooder : flooders) {
                for (size_t i = 0; i < platform::net::kInboxLimit + 100; ++i) flooder->Send(flood);
            }
        }
        const int64_t start = NowMs();
        int64_t floodSent = 0;
        uint32_t honestSent = 0;
        while (NowMs() - start < row.seconds * 1000) {
            const int64_t elapsed = NowMs() - start;
            for (; row.floodPerSecond != 0 && floodSent < elapsed * row.floodPerSecond / 1000; ++floodSent) {
                for (auto& flooder : flooders) flooder->Send(flood);
            }
            for (; honestSent < elapsed * 200 / 1000; ++honestSent) bystander.Send(Flag(kMsgMemberMode, 0, honestSent));
            SleepMs(2);
        }
        const int64_t end = NowMs();
        while (row.floodersOut && NowMs() - end < 20000) {
            bool allOut = true;
            for (auto& flooder : flooders) allOut = flooder->IsTurnedOut() && allOut;
            if (allOut) break;
            SleepMs(5);
        }
        // Everything the bystander sent arrives, and every flooder's leaving with it.
        std::map<platform::net::PlayerId, platform::net::Reason> left;
        std::vector<uint32_t> fromBystander;
        const auto arrived = [&] {
            if (fromBystander.size() < honestSent) return false;
            for (auto& flooder : flooders)
                if (row.floodersOut && left.count(flooder->Id()) == 0) return false;
            return true;
        };
        TakeEventsUntil(
            host,
            [&](const platform::net::NetEvent& event) {
                if (event.kind == platform::net::NetEvent::Kind::PlayerDestroyed) left[event.player] = event.reason;
                if (event.kind == platform::net::NetEvent::Kind::Received && event.player == bystander.Id() && event.data.size() == 12) {
                    fromBystander.push_back(uint32_t(event.data[8]) | uint32_t(event.data[9]) << 8 | uint32_t(event.data[10]) << 16);
                }
            },
            arrived);
        EXPECT_EQ(left.count(bystander.Id()), 0u) << "the bystander was turned out";
        EXPECT_FALSE(bystander.IsTurnedOut());
        ASSERT_EQ(fromBystander.size(), honestSent) << "a message of the bystander's was lost";
        for (uint32_t i = 0; i < honestSent; ++i) ASSERT_EQ(fromBystander[i], i);
        for (auto& flooder : flooders) {
            EXPECT_EQ(left.count(flooder->Id()), row.floodersOut ? 1u : 0u);
            if (row.floodersOut && left.count(flooder->Id()) != 0) {
                EXPECT_EQ(left[flooder->Id()], platform::net::Reason::Refused);
            }
        }
    }
}

}  // namespace

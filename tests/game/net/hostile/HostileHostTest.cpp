// A host under attack, over real UDP on 127.0.0.1: the host plays (Boss) with two honest
// clients (Able, Baker) and a hostile player (Mallory) who joined through the session layer's
// own handshake, all seated in the lobby. Each row sends what Mallory (or a bare connection)
// sends and checks the host's side: the host lives, its roster and every honest roster stay a
// one-to-one map of players to slots inside the table, a refused message changes nothing and
// counts against Mallory, who is turned out once the budget is spent, and the honest players
// stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ForgedPackets.h"
#include "HostilePeers.h"
#include "LobbyMachine.h"
#include "game/net/EngineMessages.h"
#include "game/net/GameProtocol.h"
#include "game/net/NetClient.h"
#include "game/net/NetServer.h"
#include "game/net/SessionPlayer.h"
#include "game/menus/LobbyRoster.h"
#include "game/net/YPlaySession.h"
#include "platform/net/ControlMessages.h"
#include "platform/net/PasswordProof.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "platform/net/MemoryHub.h"

namespace {

using platform::net::Channel;

// Every machine of this program reads its lists from the sample game.
class SampleGameFolder : public testing::Environment {
public:
    void SetUp() override { platform::SetProgramFolder(GM_SAMPLE_GAME_DIR); }
    void TearDown() override { platform::SetProgramFolder({}); }
};
testing::Environment* const kSampleGameFolder = testing::AddGlobalTestEnvironment(new SampleGameFolder);





// A variable message whose header claims `length` bytes of payload, carrying `actual`.
Bytes Variable(uint16_t id, uint16_t length, size_t actual) {
    Bytes bytes = Fixed(id, 4 + actual);
    Put16(bytes, 2, length);
    return bytes;
}

Bytes Unterminated(Bytes bytes, size_t from, size_t count) {
    std::fill(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + count), 'x');
    return bytes;
}


// Whether a line `from` says reaches every machine: whatever the host passed on of what
// `from` sent before it has arrived too.
bool LineReachesEveryone(LobbyMachine& from, const std::vector<LobbyMachine*>& everyone, const std::string& line) {
    from.net.SendChat(0, 0, line.c_str());
    return PumpUntil(everyone, [&] {
        for (LobbyMachine* m : everyone) {
            const auto& log = m->menus.roster.GetChatLog();
            if (std::none_of(log.begin(), log.end(), [&](const ChatLogLine& l) { return l.text == line; }))
                return false;
        }
        return true;
    });
}

// A step of a lobby: what is done, the machine that then says a line, and the seats every
// machine shows once that line has reached them all.
struct SeatStep {
    const char* rule;
    std::function<bool()> act;
    LobbyMachine* marker;
    const char* slots;
};

// Plays the steps in turn; once a line the marker said after a step has reached every machine, so
// has all the host passed on of the step.
void PlaySeatSteps(const std::vector<SeatStep>& steps, const std::vector<LobbyMachine*>& everyone) {
    int32_t marks = 0;
    for (const SeatStep& step : steps) {
        SCOPED_TRACE(step.rule);
        ASSERT_TRUE(step.act());
        ASSERT_TRUE(LineReachesEveryone(*step.marker, everyone, "mark " + std::to_string(++marks)));
        for (LobbyMachine* m : everyone) EXPECT_EQ(m->menus.Slots(), step.slots) << m->OwnName();
    }
}

class HostUnderAttack : public testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<LobbyMachine>(kNetRoleHostAndPlayer);
        ASSERT_TRUE(HostLobby(*host, "Boss", 8));
        port = HostPort(*host);
        able = std::make_unique<LobbyMachine>(kNetRoleClient);
        baker = std::make_unique<LobbyMachine>(kNetRoleClient);
        ASSERT_TRUE(JoinLobby(*able, port, "Able"));
        ASSERT_TRUE(PumpUntil(All(), [&] { return host->menus.Room().size() == 2; }));
        ASSERT_TRUE(JoinLobby(*baker, port, "Baker"));
        ASSERT_TRUE(PumpUntil(All(), [&] { return host->menus.Room().size() == 3; }));
        ASSERT_TRUE(mallory.Join(port, "Mallory"));
        ASSERT_TRUE(PumpUntil(All(), [&] { return EveryRoomIs({"Boss", "Able", "Baker", "Mallory"}); })) << Rooms();
        host->net.JoinSquad(0, 0);
        able->net.JoinSquad(0, 1);
        able->net.SetReady(1);
        baker->net.JoinSquad(1, 0);
        mallory.Send(Seat(kMsgJoinSquad, 0, 1, 1));
        ASSERT_TRUE(PumpUntil(All(), [&] { return EverySlotsAre(kSeated); })) << host->menus.Slots();
        ASSERT_EQ(Refused(), 0);
    }

    std::vector<LobbyMachine*> All() { return {host.get(), able.get(), baker.get()}; }
    bool EveryRoomIs(const std::vector<std::string>& names) {
        for (LobbyMachine* m : All())
            if (m->menus.Room() != names) return false;
        return true;
    }
    bool EverySlotsAre(const std::string& slots) {
        for (LobbyMachine* m : All())
            if (m->menus.Slots() != slots) return false;
        return true;
    }
    std::string Rooms() {
        std::string text;
        for (LobbyMachine* m : All()) {
            for (const std::string& name : m->menus.Room()) text += name + " ";
            text += "/ ";
        }
        return text;
    }
    // Each machine's reports since `before` ("name +n").
    std::string Reports(const std::vector<int32_t>& before) {
        std::string text;
        for (size_t i = 0; i < before.size(); ++i)
            text += " " + All()[i]->OwnName() + " +" + std::to_string(All()[i]->menus.reports - before[i]);
        return text;
    }
    int32_t Refused() { return host->net.GetServer()->GetRefusedCount(mallory.Id()); }
    void ExpectWholeRosters() {
        for (LobbyMachine* m : All()) EXPECT_EQ(RosterFault(*m), "") << m->OwnName();
    }

    // An honest line from Able that every machine shows: whatever the host passed on before it
    // has arrived too. Every machine's report count grows by one.
    void Marker() {
        std::vector<int32_t> before;
        for (LobbyMachine* m : All()) before.push_back(m->menus.reports);
        able->net.SendChat(0, 0, "mark");
        ASSERT_TRUE(PumpUntil(All(), [&] {
            for (size_t i = 0; i < before.size(); ++i)
                if (All()[i]->menus.reports != before[i] + 1) return false;
            return true;
        })) << "an honest line reaches every machine, and nothing else does:" << Reports(before);
    }

    // Sends a row Mallory's host must refuse; checks that nothing changed anywhere.
    void ExpectRefused(const Row& row) {
        SCOPED_TRACE(row.rule);
        const int32_t refused = Refused();
        const int32_t hostChat = host->net.GetSession()->GetChatList()->count;
        ASSERT_TRUE(mallory.Send(row.bytes, row.channel));
        EXPECT_TRUE(PumpUntil(All(), [&] { return Refused() == refused + 1; }));
        Marker();
        EXPECT_TRUE(EverySlotsAre(kSeated)) << host->menus.Slots();
        EXPECT_TRUE(EveryRoomIs({"Boss", "Able", "Baker", "Mallory"}));
        EXPECT_EQ(host->net.GetSession()->GetChatList()->count, hostChat + 1) << "only the marker";
        ExpectWholeRosters();
    }

    static constexpr const char* kSeated = "Boss, Able r, -, - | Baker, Mallory, -, -";
    std::unique_ptr<LobbyMachine> host, able, baker;
    HostileClient mallory;
    uint16_t port = 0;
};

TEST_F(HostUnderAttack, LobbyMessagesOutOfShapeOrOutOfTurnAreRefusedWithNothingChanged) {
    Bytes chat = EncodeChatRequestMsg(0, 0, "");
    const Row rows[] = {
        {"one byte", {0xE9}},
        {"three bytes", {0xE9, 0x03, 0}},
        {"wrong size: a join one byte short", Resized(Seat(kMsgJoinSquad, 0, 1, 2), 15)},
        {"wrong size: a ready flag one byte short", Resized(Flag(kMsgReady, 0, 1), 11)},
        {"unknown id", Fixed(1012, 16)},
        {"squad out of range", Seat(kMsgJoinSquad, 0, 2, 2)},
        {"squad negative", Seat(kMsgJoinSquad, 0, -1, 2)},
        {"slot out of range", Seat(kMsgJoinSquad, 0, 1, 4)},
        {"slot far out of range", Seat(kMsgLeaveSquad, 0, 1, 0x7FFFFFFF)},
    };
    for (const Row& row : rows) ExpectRefused(row);
    EXPECT_FALSE(mallory.IsTurnedOut()) << "nine refusals are within the budget";
}

TEST_F(HostUnderAttack, LobbyValuesTheLobbyShowsAsTheyAreReachEveryMachine) {
    // A status the lobby does not name shows as unknown, any ready byte but 0 is ready, a squad
    // name is taken whatever squad it names, and an action naming another player's id is the
    // sender's own: none of them is refused.
    const uint32_t ableId = able->OwnId(), bossId = host->OwnId();
    struct Row {
        const char* rule;
        Bytes bytes;
        const char* status;  // Mallory's slot on every machine afterwards
    };
    const Row rows[] = {
        {"status 16, briefing", Flag(kMsgMemberMode, 0, 16), "ブリーフィング"},
        {"status 18, a screen the lobby does not name", Flag(kMsgMemberMode, 0, 18), "不明"},
        {"status 99", Flag(kMsgMemberMode, 0, 99), "不明"},
        {"status -1", Flag(kMsgMemberMode, 0, 0xFFFFFFFFu), "不明"},
        {"ready 1", Flag(kMsgReady, 0, 1), "準備完了"},
        {"not ready", Flag(kMsgReady, 0, 0), "不明"},
        {"ready 2", Flag(kMsgReady, 0, 2), "準備完了"},
        {"ready 255", Flag(kMsgReady, 0, 255), "準備完了"},
        {"a squad name for squad 5", [] {
             GameMessage name = MakeMessage(kMsgSquadName, 0, 5);
             std::strcpy(name.name, "Hound");
             return EncodeGameMessage(name);
         }(), "準備完了"},
        {"not ready, naming Able's id", Flag(kMsgReady, ableId, 0), "不明"},
        {"status 16, naming the host's id", Flag(kMsgMemberMode, bossId, 16), "ブリーフィング"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        std::vector<int32_t> before;
        for (LobbyMachine* m : All()) before.push_back(m->menus.reports);
        ASSERT_TRUE(mallory.Send(row.bytes));
        ASSERT_TRUE(PumpUntil(All(), [&] {
            for (size_t i = 0; i < before.size(); ++i)
                if (All()[i]->menus.reports != before[i] + 1) return false;
            return true;
        })) << "the host takes the message and passes it on to every machine";
        for (LobbyMachine* m : All()) EXPECT_EQ(platform::Cp932ToUtf8(m->menus.roster.GetSlotStatusText(1, 1)), row.status);
        EXPECT_EQ(Refused(), 0);
        EXPECT_TRUE(EveryRoomIs({"Boss", "Able", "Baker", "Mallory"}));
        ExpectWholeRosters();
    }
    EXPECT_EQ(host->menus.lastSquadName, "Hound");
    EXPECT_TRUE(EverySlotsAre(kSeated)) << "Able stays ready";
    for (LobbyMachine* m : All()) EXPECT_EQ(m->menus.roster.GetSlotStatus(0, 0), CLobbyRoster::kLobby) << "the host's status";
}

TEST_F(HostUnderAttack, SeatsTakenOrNotTheSendersAreRefusedWithoutCountingAgainstIt) {
    // What an honest player whose lobby is a moment out of date sends: refused, never counted,
    // however often.
    const Row rows[] = {
        {"an occupied slot", Seat(kMsgJoinSquad, 0, 0, 1)},
        {"another player's slot left", Seat(kMsgLeaveSquad, 0, 1, 0)},
        {"an empty slot left", Seat(kMsgLeaveSquad, 0, 1, 3)},
        {"a second slot while seated", Seat(kMsgJoinSquad, 0, 1, 3)},
    };
    for (int round = 0; round < 5; ++round) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.rule);
            ASSERT_TRUE(mallory.Send(row.bytes));
        }
    }
    // Once an unknown id after them is refused, they have all been read.
    ASSERT_TRUE(mallory.Send(Fixed(1012, 2)));
    EXPECT_TRUE(PumpUntil(All(), [&] { return Refused() == 1; }));
    Marker();
    EXPECT_TRUE(EverySlotsAre(kSeated));
    EXPECT_EQ(Refused(), 1) << "only the unknown id counted";
    ExpectWholeRosters();
}

TEST_F(HostUnderAttack, WhoeverTakesASeatLeftReadyIsNotReadyOnAnyMachine) {
    // A ready player's seat, left by the seat or by the session, and the host's own: whoever sits
    // there next is not ready on any machine (the host's start check takes the flag as that
    // player's word) until that player says so. Carol joins after Able left his seat ready: her
    // machine never heard of the flag, and agrees with the others all the same.
    able->net.LeaveSquad(0, 1);
    ASSERT_TRUE(PumpUntil(All(), [&] { return EverySlotsAre("Boss, -, -, - | Baker, Mallory, -, -"); }))
        << host->menus.Slots();
    LobbyMachine carol(kNetRoleClient);
    ASSERT_TRUE(JoinLobby(carol, port, "Carol"));
    std::vector<LobbyMachine*> everyone = All();
    everyone.push_back(&carol);
    ASSERT_TRUE(PumpUntil(everyone, [&] { return carol.menus.Room().size() == 5; }));
    const auto roomOf = [&](size_t size) {
        return PumpUntil(everyone, [&] {
            for (LobbyMachine* m : everyone)
                if (m->menus.Room().size() != size) return false;
            return true;
        });
    };
    const std::vector<SeatStep> steps = {
        {"Carol sits there", [&] { return carol.net.JoinSquad(0, 1); }, &carol,
         "Boss, Carol, -, - | Baker, Mallory, -, -"},
        {"Carol says she is ready", [&] { return carol.net.SetReady(1); }, &carol,
         "Boss, Carol r, -, - | Baker, Mallory, -, -"},
        {"Carol, ready, leaves the session",
         [&] {
             carol.net.SetRole(kNetRoleClient);
             everyone.pop_back();
             return roomOf(4);
         },
         able.get(), "Boss, -, -, - | Baker, Mallory, -, -"},
        {"Able sits there again", [&] { return able->net.JoinSquad(0, 1); }, able.get(),
         "Boss, Able, -, - | Baker, Mallory, -, -"},
        {"the host, ready, leaves its own seat", [&] { return host->net.SetReady(1) && host->net.LeaveSquad(0, 0); },
         host.get(), "-, Able, -, - | Baker, Mallory, -, -"},
        {"Baker moves there", [&] { return baker->net.LeaveSquad(1, 0) && baker->net.JoinSquad(0, 0); }, baker.get(),
         "Baker, Able, -, - | -, Mallory, -, -"},
    };
    ASSERT_NO_FATAL_FAILURE(PlaySeatSteps(steps, everyone));
    ExpectWholeRosters();
}

TEST_F(HostUnderAttack, SessionMessagesTextsAndPayloadsOutOfShapeAreRefused) {
    const uint32_t ableId = able->OwnId();
    const Row rows[] = {
        {"chat without its terminator", Unterminated(EncodeChatRequestMsg(0, 0, ""), 12, kChatTextSize)},
        {"chat to no such group", EncodeChatRequestMsg(2, 5, "lost")},
        {"chat request one byte short", Resized(EncodeChatRequestMsg(0, 0, "short"), kChatRequestMsgSize - 1)},
        {"a player creating a player", EncodeCreatePlayerMsg(4242, "Ghost")},
        {"a player removing another", EncodeDestroyPlayerMsg(ableId)},
        {"a player naming itself someone else", EncodePlayerIdMsg(ableId)},
        {"a player's chat line as if from Able", EncodeChatMsg(ableId, "spoofed")},
        {"payload longer than the message", Variable(kMsgInput, 16, 8)},
        {"payload shorter than the message", Variable(kMsgInput, 8, 16)},
        {"payload over the limit", Variable(kMsgUnitStates, 1056, 1056)},
        {"payload of part records", Variable(kMsgUnitStates, 40, 40), Channel::Sequenced},
        {"input for a slot out of range", [] { Bytes b = Variable(kMsgInput, 16, 16); b[4 + 5] = 9; return b; }()},
        {"a unit index below zero", [] { Bytes b = Fixed(kMsgTarget, 12); Put32(b, 4, 0xFFFFFFFF); return b; }()},
        {"a target below -1", [] { Bytes b = Fixed(kMsgTarget, 12); Put32(b, 8, 0xFFFFFF00); return b; }()},
    };
    for (const Row& row : rows) ExpectRefused(row);
}

TEST_F(HostUnderAttack, MessagesOnlyAHostSendsAndOrdersFromPlayersAreIgnored) {
    const uint32_t ableId = able->OwnId();
    Bytes echo = Fixed(kMsgEcho, 12);
    Put32(echo, 4, ableId);
    Bytes order = Fixed(kMsgOrder, 120);
    Bytes longName = Unterminated(Fixed(kMsgSquadName, 140), 12, 128);
    const Row rows[] = {
        {"the mission start", Fixed(kMsgMissionStart, 2)},
        {"a withdrawal", Fixed(kMsgWithdraw, 2)},
        {"relayed input", Variable(kMsgRelayedInput, 16, 16)},
        {"unit states", Variable(kMsgUnitStates, 0, 0), Channel::Sequenced},
        {"a durability", Fixed(kMsgDurability, 8), Channel::Sequenced},
        {"an order for the host's world", order},
        {"an echo to be answered to Able", echo, Channel::Sequenced},
        {"voice bytes with no voice session", Bytes(40, 0x55), Channel::Voice},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        const size_t ableHeard = able->menus.reports;
        ASSERT_TRUE(mallory.Send(row.bytes, row.channel));
        // An unknown id after it, on the same channel: once that is refused the row has been read.
        const int32_t refused = Refused();
        ASSERT_TRUE(mallory.Send(Fixed(1012, 2), row.channel == Channel::Voice ? Channel::Reliable : row.channel));
        EXPECT_TRUE(PumpUntil(All(), [&] { return Refused() == refused + 1; }));
        Marker();
        EXPECT_EQ(able->menus.reports, static_cast<int32_t>(ableHeard) + 1) << "nothing reached Able but the marker";
        EXPECT_TRUE(EverySlotsAre(kSeated));
        EXPECT_EQ(host->menus.missionStarts + able->menus.missionStarts + baker->menus.missionStarts, 0);
        ExpectWholeRosters();
    }
    EXPECT_EQ(Refused(), 8);
    // A squad name longer than its field is cut and passed on terminated.
    std::vector<int32_t> before;
    for (LobbyMachine* m : All()) before.push_back(m->menus.reports);
    ASSERT_TRUE(mallory.Send(longName));
    EXPECT_TRUE(PumpUntil(All(), [&] {
        for (size_t i = 0; i < before.size(); ++i)
            if (All()[i]->menus.reports != before[i] + 1) return false;
        return true;
    }));
    for (LobbyMachine* m : All()) EXPECT_EQ(m->menus.lastSquadName, std::string(kSquadNameSize - 1, 'x'));
    ExpectWholeRosters();
}

TEST_F(HostUnderAttack, APlayerWhoSpendsTheBudgetIsTurnedOutAndTheHonestStay) {
    for (int32_t i = 0; i + 1 < CNetServer::kRefusalBudget; ++i) mallory.Send(Fixed(1012, 2));
    ASSERT_TRUE(PumpUntil(All(), [&] { return Refused() == CNetServer::kRefusalBudget - 1; }));
    Marker();
    EXPECT_TRUE(EveryRoomIs({"Boss", "Able", "Baker", "Mallory"})) << "still within the budget";
    mallory.Send(Seat(kMsgJoinSquad, 0, 7, 7));
    EXPECT_TRUE(PumpUntil(All(), [&] { return EveryRoomIs({"Boss", "Able", "Baker"}) && mallory.IsTurnedOut(); }));
    EXPECT_TRUE(EverySlotsAre("Boss, Able r, -, - | Baker, -, -, -")) << "the slot is free again";
    ExpectWholeRosters();
    // The host goes on serving the honest players.
    baker->net.LeaveSquad(1, 0);
    baker->net.JoinSquad(1, 1);
    EXPECT_TRUE(PumpUntil(All(), [&] { return EverySlotsAre("Boss, Able r, -, - | -, Baker, -, -"); }));
    Marker();
    ExpectWholeRosters();
}

TEST_F(HostUnderAttack, AFloodAboveTheRateIsCutOffAndTheHonestStay) {
    // Messages the host would take one by one, far more than the rate allows in a second.
    const Bytes status = Flag(kMsgMemberMode, 0, 15);
    for (int i = 0; i < 2000; ++i) mallory.Send(status);
    EXPECT_TRUE(PumpUntil(All(), [&] { return EveryRoomIs({"Boss", "Able", "Baker"}) && mallory.IsTurnedOut(); }, 5000));
    EXPECT_EQ(Refused(), 0) << "cut off by the rate, not by refusals";
    Marker();
    EXPECT_TRUE(EverySlotsAre("Boss, Able r, -, - | Baker, -, -, -"));
    ExpectWholeRosters();
}

TEST_F(HostUnderAttack, RandomBytesChangeNothingUntilTheSenderIsTurnedOut) {
    std::mt19937 random(52);
    const uint16_t ids[] = {1001, 1002, 1003, 1004, 1005, 1006, 1011, 2000, 2001, 3000, 3001, 3002, 9999};
    int sent = 0;
    while (!mallory.IsTurnedOut() && sent < 400) {
        Bytes bytes(1 + random() % 1100);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        if (bytes.size() >= 2 && random() % 2 == 0) Put16(bytes, 0, ids[random() % std::size(ids)]);
        if (bytes.size() >= 4 && random() % 4 == 0) Put16(bytes, 2, static_cast<uint16_t>(bytes.size() - 4));
        mallory.Send(bytes, static_cast<Channel>(random() % 3));
        ++sent;
        PumpUntil(All(), [] { return true; });
        for (LobbyMachine* m : All()) ASSERT_EQ(RosterFault(*m), "") << "after " << sent;
    }
    EXPECT_LE(Refused(), CNetServer::kRefusalBudget);
    EXPECT_TRUE(PumpUntil(All(), [&] { return EveryRoomIs({"Boss", "Able", "Baker"}) && mallory.IsTurnedOut(); }));
    Marker();
    ExpectWholeRosters();
    const std::string slots = host->menus.Slots();
    EXPECT_EQ(slots.substr(0, slots.find('|')), "Boss, Able r, -, - ") << "the honest seats are kept";
}

TEST_F(HostUnderAttack, PlayersJoiningBetweenTwoHostUpdatesAreEachListedOnce) {
    // The host hears of both only after both have joined: the first newcomer's arrival reaches
    // the second twice (to every player, then in the list of those present).
    LobbyMachine carol(kNetRoleClient), dave(kNetRoleClient);
    ASSERT_TRUE(JoinLobby(carol, port, "Carol"));
    ASSERT_TRUE(JoinLobby(dave, port, "Dave"));
    std::vector<LobbyMachine*> everyone = All();
    everyone.push_back(&carol);
    everyone.push_back(&dave);
    ASSERT_TRUE(PumpUntil(everyone, [&] { return dave.menus.Room().size() >= 6 && able->menus.Room().size() >= 6; }));
    for (LobbyMachine* m : everyone) EXPECT_EQ(RosterFault(*m), "") << m->OwnName();
    carol.net.SetRole(kNetRoleClient);  // leaves
    everyone.erase(everyone.begin() + 3);
    EXPECT_TRUE(PumpUntil(everyone, [&] {
        for (LobbyMachine* m : everyone)
            if (m->menus.Room().size() != 5) return false;
        return true;
    }));
    EXPECT_EQ(RosterFault(dave), "") << "no entry is left naming the departed record";
    Marker();
}

// A session that admits more players than the lobby's room holds: the room fills with the host
// and the first seven, and the ninth is in no room. Each takes a free seat as any player does,
// is refused a taken one (not counted against it), and leaves its seat and the session leaving
// every roster whole.
TEST(HostWithAFullRoom, APlayerTheRoomHasNoPlaceForTakesAFreeSeatAsAnyPlayerDoes) {
    LobbyMachine host(kNetRoleHostAndPlayer);
    ASSERT_TRUE(HostLobby(host, "Boss", CLobbyRoster::kRoomSize + 2));
    const uint16_t port = HostPort(host);
    std::vector<std::unique_ptr<LobbyMachine>> clients;
    std::vector<LobbyMachine*> everyone{&host};
    const auto everyoneHas = [&](int32_t players) {
        for (LobbyMachine* m : everyone)
            if (m->net.GetSession()->GetPlayerList()->count != players) return false;
        return true;
    };
    for (int32_t n = 1; n <= CLobbyRoster::kRoomSize; ++n) {
        clients.push_back(std::make_unique<LobbyMachine>(kNetRoleClient));
        ASSERT_TRUE(JoinLobby(*clients.back(), port, ("P" + std::to_string(n)).c_str()));
        everyone.push_back(clients.back().get());
        ASSERT_TRUE(PumpUntil(everyone, [&] { return everyoneHas(n + 1); }, 5000)) << "P" << n;
    }
    LobbyMachine& last = *clients[CLobbyRoster::kRoomSize - 2];  // the room's last place
    LobbyMachine& ninth = *clients.back();
    const SessionPlayer* outside = host.net.GetSession()->FindPlayer(ninth.OwnId());
    ASSERT_NE(outside, nullptr);
    for (LobbyMachine* m : everyone) {
        const std::vector<std::string> room = m->menus.Room();
        ASSERT_EQ(room.size(), size_t(CLobbyRoster::kRoomSize)) << m->OwnName();
        ASSERT_EQ(std::count(room.begin(), room.end(), "P8"), 0) << m->OwnName();
    }
    const auto everySlotsAre = [&](const std::string& slots) {
        return PumpUntil(everyone, [&] {
            for (LobbyMachine* m : everyone)
                if (m->menus.Slots() != slots) return false;
            return true;
        });
    };
    const struct Step {
        const char* rule;
        LobbyMachine* player;
        bool join;  // else a leave
        int32_t squad, slot;
        const char* slots;  // every machine's lobby once the step has been taken
    } steps[] = {
        {"the room's last place, a free seat", &last, true, 1, 2, "-, -, -, - | -, -, P7, -"},
        {"the ninth, a free seat", &ninth, true, 1, 3, "-, -, -, - | -, -, P7, P8"},
        {"the ninth leaves it", &ninth, false, 1, 3, "-, -, -, - | -, -, P7, -"},
        // A taken seat is refused; the free one after it shows that it has been read.
        {"the ninth, a taken seat", &ninth, true, 1, 2, nullptr},
        {"the ninth, a free seat after it", &ninth, true, 0, 0, "P8, -, -, - | -, -, P7, -"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.rule);
        if (step.join) {
            step.player->net.JoinSquad(step.squad, step.slot);
        } else {
            step.player->net.LeaveSquad(step.squad, step.slot);
        }
        if (step.slots != nullptr) {
            EXPECT_TRUE(everySlotsAre(step.slots)) << host.menus.Slots();
        }
        for (LobbyMachine* m : everyone) EXPECT_EQ(RosterFault(*m), "") << m->OwnName();
    }
    EXPECT_EQ(host.net.GetServer()->GetRefusedCount(ninth.OwnId()), 0);
    EXPECT_EQ(ninth.net.GetClient()->GetRefusedCount(), 0);

    ninth.net.SetRole(kNetRoleClient);  // leaves the session
    everyone.pop_back();
    EXPECT_TRUE(PumpUntil(everyone, [&] { return everyoneHas(CLobbyRoster::kRoomSize); }, 5000));
    EXPECT_TRUE(everySlotsAre("-, -, -, - | -, -, P7, -"));
    for (LobbyMachine* m : everyone) EXPECT_EQ(RosterFault(*m), "") << m->OwnName();
}

// The flags of a lobby left behind stay in the rosters, as leaving a lobby clears only its names:
// a host that hosts again, a client that was in its last session and one that was not all show
// the new session's seats as ready exactly when the host does.
TEST(HostingAgain, SeatsLeftReadyInTheLastSessionAreNotReadyInTheNext) {
    LobbyMachine host(kNetRoleHostAndPlayer), able(kNetRoleClient), baker(kNetRoleClient);
    ASSERT_TRUE(HostLobby(host, "Boss", 8));
    ASSERT_TRUE(JoinLobby(able, HostPort(host), "Able"));
    std::vector<LobbyMachine*> both = {&host, &able};
    ASSERT_TRUE(PumpUntil(both, [&] { return able.menus.Room().size() == 2; }));
    host.net.JoinSquad(0, 0);
    host.net.SetReady(1);
    able.net.JoinSquad(0, 1);
    able.net.SetReady(1);
    const auto allShow = [](const std::vector<LobbyMachine*>& machines, const char* slots) {
        return PumpUntil(machines, [&] {
            for (LobbyMachine* m : machines)
                if (m->menus.Slots() != slots) return false;
            return true;
        });
    };
    ASSERT_TRUE(allShow(both, "Boss r, Able r, -, - | -, -, -, -")) << host.menus.Slots();

    // Both leave the lobby; the host hosts again and both clients join.
    for (LobbyMachine* m : both) m->menus.roster.ClearNames();
    host.net.CloseSession();
    able.net.SetRole(kNetRoleClient);
    host.net.SetRole(kNetRoleHostAndPlayer);
    ASSERT_TRUE(HostLobby(host, "Boss", 8));
    const std::vector<LobbyMachine*> all = {&host, &able, &baker};
    ASSERT_TRUE(JoinLobby(able, HostPort(host), "Able"));
    ASSERT_TRUE(PumpUntil(all, [&] { return host.menus.Room().size() == 2; }));
    ASSERT_TRUE(JoinLobby(baker, HostPort(host), "Baker"));
    ASSERT_TRUE(PumpUntil(all, [&] {
        for (LobbyMachine* m : all)
            if (m->menus.Room().size() != 3) return false;
        return true;
    }));
    ASSERT_NO_FATAL_FAILURE(PlaySeatSteps(
        {
            {"Baker sits where the host sat ready", [&] { return baker.net.JoinSquad(0, 0); }, &baker,
             "Baker, -, -, - | -, -, -, -"},
            {"Able sits where he sat ready", [&] { return able.net.JoinSquad(0, 1); }, &able,
             "Baker, Able, -, - | -, -, -, -"},
            {"the host sits in the other squad", [&] { return host.net.JoinSquad(1, 0); }, &host,
             "Baker, Able, -, - | Boss, -, -, -"},
            {"Able says he is ready", [&] { return able.net.SetReady(1); }, &able,
             "Baker, Able r, -, - | Boss, -, -, -"},
            {"the host moves to the first squad", [&] { return host.net.LeaveSquad(1, 0) && host.net.JoinSquad(0, 2); },
             &host, "Baker, Able r, Boss, - | -, -, -, -"},
        },
        all));
    for (LobbyMachine* m : all) EXPECT_EQ(RosterFault(*m), "") << m->OwnName();
}

TEST(HostWithANewcomer, ANewcomerHearsNothingBeforeItsOwnPlayerList) {
    // On the in-memory network, where the order is exact: Able's lobby actions reach the host,
    // then Carol is let in, then the host runs both. What the host passes on of Able's actions
    // must not reach Carol before she has heard who Able is.
    platform::net::MemoryHub hub;
    const TransportFactory transports = [&hub] { return hub.CreateEndpoint(); };
    LobbyMachine host(kNetRoleHostAndPlayer, transports), able(kNetRoleClient, transports),
        carol(kNetRoleClient, transports);
    const std::vector<LobbyMachine*> all{&host, &able, &carol};
    const auto settle = [&](auto done) {
        for (int i = 0; i < 100 && !done(); ++i) {
            UpdateAll(all);
            hub.Step();
        }
        return done();
    };
    ASSERT_TRUE(HostLobby(host, "Boss", 8));
    ASSERT_TRUE(JoinLobby(able, HostPort(host), "Able"));
    ASSERT_TRUE(settle([&] { return able.menus.Room().size() == 2; }));
    able.net.SetMemberMode(15);
    able.net.JoinSquad(0, 1);
    able.net.SendChat(0, 0, "hello");
    hub.Flush();  // in the host's queue, not yet run
    ASSERT_TRUE(JoinLobby(carol, HostPort(host), "Carol"));
    ASSERT_TRUE(settle([&] { return carol.menus.Slots() == "-, Able, -, - | -, -, -, -" && hub.GetInFlightCount() == 0; }))
        << carol.menus.Slots();
    EXPECT_EQ(carol.net.GetClient()->GetRefusedCount(), 0) << "Carol heard of Able's actions before she knew him";
    for (LobbyMachine* m : all) EXPECT_EQ(RosterFault(*m), "") << m->OwnName();
}

// Connections that do not complete the handshake, or break ENet's own limits.
TEST_F(HostUnderAttack, BareConnectionsOutsideTheHandshakeGetNoPlayer) {
    const platform::net::Guid instance = FindSession(port).instance;
    platform::net::Guid wrongInstance = instance;
    wrongInstance.bytes[0] ^= 1;
    Bytes shortHello = platform::net::EncodeHello({kApplicationGuid, instance, "Short"});
    shortHello.pop_back();
    struct Bare {
        const char* rule;
        uint32_t connectData;
        uint8_t channel;
        Bytes bytes;
        bool disconnected;  // whether the host tells the connection it is gone
    };
    const Bare rows[] = {
        {"connect data other than the game's ticket", 0xDEADBEEF, 3, {}, false},
        {"a game message before the hello", platform::net::kControlMagic, 0, Fixed(kMsgReady, 12), true},
        {"a hello one byte short", platform::net::kControlMagic, 3, shortHello, true},
        {"a hello on the game's channel", platform::net::kControlMagic, 0,
         platform::net::EncodeHello({kApplicationGuid, instance, "Lost"}), true},
        {"a hello for another session", platform::net::kControlMagic, 3,
         platform::net::EncodeHello({kApplicationGuid, wrongInstance, "Stale"}), true},
        {"random bytes for a hello", platform::net::kControlMagic, 3, Bytes(104, 0xA5), true},
    };
    for (const Bare& row : rows) {
        SCOPED_TRACE(row.rule);
        RawEnetPeer bare;
        // Without the host's ticket ENet never gets the request.
        ASSERT_EQ(bare.Connect(port, row.connectData), row.connectData == platform::net::kControlMagic);
        if (!row.bytes.empty()) bare.Send(row.channel, row.bytes);
        if (row.disconnected) { EXPECT_TRUE(bare.WaitDisconnected(3000)); }
        Marker();
        EXPECT_TRUE(EveryRoomIs({"Boss", "Able", "Baker", "Mallory"}));
        EXPECT_EQ(bare.ControlPackets(), row.rule == std::string("a hello for another session") ? 1u : 0u)
            << "no welcome";
    }
    ExpectWholeRosters();
}

TEST_F(HostUnderAttack, OversizedPacketsAndStrayDatagramsReachNothing) {
    const platform::net::Guid instance = FindSession(port).instance;
    RawEnetPeer oscar;
    ASSERT_TRUE(oscar.Connect(port, platform::net::kControlMagic));
    oscar.SendHello(instance, "Oscar");
    ASSERT_TRUE(PumpUntil(All(), [&] { return EveryRoomIs({"Boss", "Able", "Baker", "Mallory", "Oscar"}); }));
    const size_t limit = platform::net::kPacketLimit;
    oscar.Send(0, Resized(Seat(kMsgJoinSquad, 0, 1, 2), limit + 1));
    oscar.Send(1, Resized(Seat(kMsgJoinSquad, 0, 1, 3), 64 * 1024), ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
    // Stray datagrams at the host's port: random, and random behind the control magic.
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        Bytes bytes(1 + random() % 1400);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        if (i % 2 == 0 && bytes.size() >= 8) {
            Put32(bytes, 0, platform::net::kControlMagic);
            Put16(bytes, 4, platform::net::kProtocolVersion);
            Put16(bytes, 6, static_cast<uint16_t>(1 + random() % 5));
        }
        oscar.SendDatagram(port, bytes);
    }
    oscar.Service(50);
    Marker();
    EXPECT_TRUE(EverySlotsAre(kSeated)) << "no oversized join reached the lobby";
    const SessionPlayer* oscarRecord = host->net.GetSession()->GetPlayerList()->first;
    while (oscarRecord != nullptr && std::string(oscarRecord->name) != "Oscar") oscarRecord = oscarRecord->next;
    ASSERT_NE(oscarRecord, nullptr);
    EXPECT_EQ(host->net.GetServer()->GetRefusedCount(oscarRecord->id), 0) << "nothing of it reached the game";
    ExpectWholeRosters();
}

TEST_F(HostUnderAttack, ConnectionsThatNeverSpeakAreDroppedAndTheirPlacesFreed) {
    // The host takes 8 players and holds two connections more: fill every free one.
    std::vector<std::unique_ptr<RawEnetPeer>> silent;
    for (int i = 0; i < 7; ++i) {
        silent.push_back(std::make_unique<RawEnetPeer>());
        ASSERT_TRUE(silent.back()->Connect(port, platform::net::kControlMagic)) << i;
    }
    const int64_t start = NowMs();
    LobbyMachine late(kNetRoleClient);
    // Once the silent connections are dropped (a hello is due within five seconds), an honest
    // player gets in; the honest players already in never noticed.
    bool joined = false;
    while (!joined && NowMs() - start < 12000) {
        for (auto& s : silent) s->Service(1);
        joined = JoinLobby(late, port, "Late");
        UpdateAll(All());
    }
    EXPECT_TRUE(joined);
    std::vector<LobbyMachine*> everyone = All();
    everyone.push_back(&late);
    EXPECT_TRUE(PumpUntil(everyone, [&] { return EveryRoomIs({"Boss", "Able", "Baker", "Mallory", "Late"}); }));
    Marker();
    ExpectWholeRosters();
    EXPECT_EQ(RosterFault(late), "");
}

// Attacks that keep honest players out or turn them out without breaking a rule of the
// messages: each shows what the honest player gets.

TEST_F(HostUnderAttack, ChurningHandshakesFromOneAddressKeepNoHonestJoinOut) {
    // Eight bare connections from another address (each from a port of its own) that never say
    // hello and connect again as soon as they find themselves dropped. Six honest players in turn each get in within the
    // join's own time limit, and leave again.
    HandshakeChurn churn("127.0.0.2", port, 8);
    ASSERT_TRUE(PumpUntil(All(), [&] { return churn.Connected() >= 8; })) << "the churn is under way";
    for (int i = 0; i < 6; ++i) {
        const std::string name = "Honest" + std::to_string(i);
        LobbyMachine honest(kNetRoleClient);
        ASSERT_TRUE(JoinLobby(honest, port, name.c_str())) << name << " was kept out";
        std::vector<LobbyMachine*> everyone = All();
        everyone.push_back(&honest);
        EXPECT_TRUE(PumpUntil(everyone, [&] { return host->menus.Room().size() == 5; })) << name;
        honest.net.SetRole(kNetRoleClient);  // leaves
        EXPECT_TRUE(PumpUntil(All(), [&] { return EveryRoomIs({"Boss", "Able", "Baker", "Mallory"}); })) << name;
        // The next comes a while later, into the churn of dropped connections coming back.
        PumpUntil(All(), [] { return false; }, 600);
    }
    // Each is dropped five seconds after its request, and comes back.
    EXPECT_TRUE(PumpUntil(All(), [&] { return churn.Connected() > 8; }, 8000)) << "dropped connections came back";
    Marker();
    ExpectWholeRosters();
}

TEST_F(HostUnderAttack, AFloodFromTheHonestPlayersOwnAddressKeepsNoJoinOut) {
    // Players behind one router share its address. A flooder there fetches tickets for three
    // ports of its own and sends 5,000 connection requests a second that it never acknowledges.
    // A handshake under way from that address when the flood starts is not dropped for the
    // newcomers: its hello a while later is welcomed. Ten honest players from that address in
    // turn join within the join's own five seconds (nine at least), and leave again.
    const auto inRoom = [&](const std::string& name) {
        const std::vector<std::string> room = host->menus.Room();
        return std::find(room.begin(), room.end(), name) != room.end();
    };
    const platform::net::Guid instance = FindSession(port).instance;
    RawEnetPeer early;  // from 127.0.0.1
    ASSERT_TRUE(early.Connect(port, platform::net::kControlMagic));
    ASSERT_TRUE(early.WaitChallenge(3000));
    TicketedHalfOpenFlood flood(port, 5000, "127.0.0.1", 3);
    // Every wait services the early connection too, so that it keeps its place once welcomed.
    const auto pump = [&](std::vector<LobbyMachine*> machines, const auto& done) {
        return PumpUntil(machines, [&] {
            early.Service(0);
            return done();
        }, 3000);
    };
    ASSERT_TRUE(PumpUntil(All(), [&] {
        early.Service(1);
        return flood.Sent() >= 2500;
    }, 20000)) << "the flood did not start";
    early.SendHello(instance, "Early");
    EXPECT_TRUE(pump(All(), [&] { return inRoom("Early"); })) << "the handshake under way was dropped";
    int32_t joined = 0;
    for (int i = 0; i < 10; ++i) {
        const std::string name = "Honest" + std::to_string(i);
        LobbyMachine honest(kNetRoleClient);
        std::vector<LobbyMachine*> everyone = All();
        everyone.push_back(&honest);
        if (!JoinLobby(honest, port, name.c_str()) || !pump(everyone, [&] { return inRoom(name); })) continue;
        ++joined;
        honest.net.SetRole(kNetRoleClient);  // leaves
        EXPECT_TRUE(pump(All(), [&] { return !inRoom(name); })) << name;
    }
    EXPECT_GE(joined, 9) << "honest joins from the flooder's address, of 10 (" << flood.Sent() << " requests flooded)";
    EXPECT_TRUE(pump(All(), [&] { return inRoom("Early"); })) << "the early player was lost";
    ExpectWholeRosters();
}

TEST_F(HostUnderAttack, ASearchFloodFromForgedSendersLeavesHonestSearchesAnswered) {
    // A thousand requests a second, each sender asking five times a second as a forger spreads
    // them: every honest search made while it lasts is answered. (The searches start once the
    // flood is under way: a busy machine may start its thread late.)
    {
        SearchFlood flood(port, 1000, 200);
        ASSERT_TRUE(PumpUntil(All(), [&] { return flood.Sent() >= 500; }, 20000)) << "the flood did not start";
        for (int i = 0; i < 3; ++i) {
            EXPECT_NE(FindSession(port).instance, platform::net::Guid{}) << "honest search " << i << " went unanswered";
        }
    }
    // One sender asking a thousand times a second gets no more answers than it asked (each no
    // larger than its request): answering it costs the host no more than the asker spends.
    SearchFlood one(port, 1000, 1);
    ASSERT_TRUE(PumpUntil(All(), [&] { return one.Sent() >= 2000 && one.Answers() > 0; }, 20000));
    EXPECT_LE(one.Answers(), one.Sent()) << "one answer a request at most";
    Marker();
}

TEST_F(HostUnderAttack, AChatFloodIsTurnedOutAndEveryHonestLineArrives) {
    // Mallory sends the longest chat line 580 times a second; Able chats on at four lines a
    // second. Mallory is soon turned out, the host passed on no more of the flood than a
    // player's burst, and every line of Able's reached every machine.
    const Bytes flood = EncodeChatRequestMsg(0, 0, std::string(kChatTextSize - 1, 'w').c_str());
    const uint32_t malloryId = mallory.Id();
    const int64_t start = NowMs();
    int64_t sent = 0;
    int32_t honest = 0;
    while (NowMs() - start < 3000) {
        const int64_t elapsed = NowMs() - start;
        for (; sent < elapsed * 580 / 1000 && !mallory.IsTurnedOut(); ++sent) mallory.Send(flood);
        if (honest < 10 && elapsed >= honest * 250) able->net.SendChat(0, 0, ("honest " + std::to_string(honest++)).c_str());
        UpdateAll(All());
        SleepMs(1);
    }
    EXPECT_TRUE(PumpUntil(All(), [&] { return mallory.IsTurnedOut() && EveryRoomIs({"Boss", "Able", "Baker"}); }));
    for (LobbyMachine* m : All()) {
        SCOPED_TRACE(m->OwnName());
        std::vector<std::string> heard;
        int32_t flooded = 0;
        for (const ChatLogLine& line : m->menus.roster.GetChatLog()) {
            if (line.text.rfind("honest ", 0) == 0) heard.push_back(line.text);
            if (line.playerId == int32_t(malloryId)) ++flooded;
        }
        EXPECT_EQ(heard.size(), 10u) << "a line of the honest player's was lost";
        EXPECT_LE(flooded, CNetServer::kChatBurst + CNetServer::kChatLinesPerSecond) << "the flood was passed on";
    }
    EXPECT_LE(host->net.GetSession()->GetChatList()->count, CYPlaySession::kChatLimit);
    Marker();
    ExpectWholeRosters();
}

// Lobby actions that a player may send again and again, flooded 590 times a second (under the
// transport's own packet limit, so that only the host's lobby rate stops them) for up to four
// seconds: unstopped, the join and leave toggles alone would write 2,360 rows into every lobby
// log of 2,000. Before each flood Able says a line. Each flooder is soon turned out, the host
// passed on no more of its flood than a burst, every line Able said is still in every log, and
// the honest seats are kept.
TEST_F(HostUnderAttack, EveryMachineShowsTheHostsReadyFlagsAsPlayersSitDownAgain) {
    // Players leaving and taking a seat again, in bursts that race their own ready flags, the
    // host's own seat, and a machine that joined late: every machine shows each seat as ready
    // exactly when the host does.
    LobbyMachine carol(kNetRoleClient);
    std::vector<LobbyMachine*> everyone = All();
    const std::vector<SeatStep> steps = {
        {"Able, ready, asks again for the seat he sits in", [&] { return able->net.JoinSquad(0, 1); }, able.get(),
         "Boss, Able r, -, - | Baker, Mallory, -, -"},
        {"Able, ready, leaves his seat and takes it again",
         [&] { return able->net.LeaveSquad(0, 1) && able->net.JoinSquad(0, 1); }, able.get(),
         "Boss, Able, -, - | Baker, Mallory, -, -"},
        {"Able says he is ready, then leaves and takes his seat again",
         [&] { return able->net.SetReady(1) && able->net.LeaveSquad(0, 1) && able->net.JoinSquad(0, 1); }, able.get(),
         "Boss, Able, -, - | Baker, Mallory, -, -"},
        {"Able leaves and takes his seat again, then says he is ready",
         [&] { return able->net.LeaveSquad(0, 1) && able->net.JoinSquad(0, 1) && able->net.SetReady(1); }, able.get(),
         "Boss, Able r, -, - | Baker, Mallory, -, -"},
        {"Baker says he is ready while Able moves seats, ready",
         [&] {
             return baker->net.SetReady(1) && able->net.LeaveSquad(0, 1) && able->net.JoinSquad(0, 2) &&
                    baker->net.SetReady(0) && baker->net.SetReady(1);
         },
         baker.get(), "Boss, -, Able, - | Baker r, Mallory, -, -"},
        {"Carol joins and is told who is ready",
         [&] {
             everyone.push_back(&carol);
             return able->net.SetReady(1) && JoinLobby(carol, port, "Carol") &&
                    PumpUntil(everyone, [&] { return carol.menus.Room().size() == 5; });
         },
         able.get(), "Boss, -, Able r, - | Baker r, Mallory, -, -"},
        {"Able, ready, leaves and takes his seat again with Carol there",
         [&] { return able->net.LeaveSquad(0, 2) && able->net.JoinSquad(0, 2); }, able.get(),
         "Boss, -, Able, - | Baker r, Mallory, -, -"},
        {"Carol, ready, takes a seat, leaves it and takes it again",
         [&] { return carol.net.JoinSquad(0, 1) && carol.net.SetReady(1) && carol.net.LeaveSquad(0, 1) &&
                      carol.net.JoinSquad(0, 1); },
         &carol, "Boss, Carol, Able, - | Baker r, Mallory, -, -"},
        {"the host, ready, leaves its own seat and takes it again",
         [&] { return host->net.SetReady(1) && host->net.LeaveSquad(0, 0) && host->net.JoinSquad(0, 0); }, host.get(),
         "Boss, Carol, Able, - | Baker r, Mallory, -, -"},
        {"the host says it is ready", [&] { return host->net.SetReady(1); }, host.get(),
         "Boss r, Carol, Able, - | Baker r, Mallory, -, -"},
    };
    ASSERT_NO_FATAL_FAILURE(PlaySeatSteps(steps, everyone));
    ExpectWholeRosters();
}

TEST_F(HostUnderAttack, LobbyActionFloodsAreTurnedOutWithTheChatKeptInTheLog) {
    GameMessage name = MakeMessage(kMsgSquadName, 0, 1);
    std::strcpy(name.name, "spam");
    const Bytes squadName = EncodeGameMessage(name);
    const Bytes equipment = EncodeGameMessage(MakeMessage(kMsgEquipment));
    const struct {
        const char* rule;
        std::function<Bytes(int64_t)> message;  // the n-th message of the flood
    } rows[] = {
        {"its slot left and joined again",
         [](int64_t n) { return Seat(n % 2 == 0 ? kMsgLeaveSquad : kMsgJoinSquad, 0, 1, 2); }},
        {"the host's slot joined", [](int64_t) { return Seat(kMsgJoinSquad, 0, 0, 0); }},
        {"squad names", [&](int64_t) { return squadName; }},
        {"equipment", [&](int64_t) { return equipment; }},
        {"ready flags", [](int64_t n) { return Flag(kMsgReady, 0, uint32_t(n % 2)); }},
        {"member modes", [](int64_t n) { return Flag(kMsgMemberMode, 0, n % 2 == 0 ? 15u : 16u); }},
    };
    std::vector<std::string> said;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        said.push_back(std::string("before ") + row.rule);
        able->net.SendChat(0, 0, said.back().c_str());
        HostileClient spammer;
        ASSERT_TRUE(spammer.Join(port, "Spammer"));
        // (A spammer takes on the allowance the last one left behind at this address: its seat
        // may wait for it to fill.)
        const auto seated = [&] {
            for (LobbyMachine* m : All())
                if (m->menus.Slots().find("| Baker, Mallory, Spammer") == std::string::npos) return false;
            return true;
        };
        for (int tries = 0; tries < 10 && !seated(); ++tries) {
            ASSERT_TRUE(spammer.Send(Seat(kMsgJoinSquad, 0, 1, 2)));
            PumpUntil(All(), seated, 300);
        }
        ASSERT_TRUE(seated()) << host->menus.Slots();
        const int32_t ableHeard = able->menus.reports;
        const int64_t start = NowMs();
        int64_t sent = 0;
        while (!spammer.IsTurnedOut() && NowMs() - start < 4000) {
            for (const int64_t due = (NowMs() - start) * 590 / 1000; sent < due; ++sent) spammer.Send(row.message(sent));
            UpdateAll(All());
            SleepMs(1);
        }
        EXPECT_TRUE(spammer.IsTurnedOut()) << sent << " sent";
        ASSERT_TRUE(PumpUntil(All(), [&] { return EveryRoomIs({"Boss", "Able", "Baker", "Mallory"}); })) << Rooms();
        // What the host passed on of the flood stays within its allowance; the spammer's leaving
        // is one report more.
        EXPECT_LE(able->menus.reports - ableHeard,
                  2 * (CNetServer::kLobbyBurst + CNetServer::kLobbyActionsPerSecond) + 1)
            << "the flood was passed on";
        Marker();
        EXPECT_TRUE(EverySlotsAre(kSeated)) << host->menus.Slots();
        ExpectWholeRosters();
    }
    for (LobbyMachine* m : All()) {
        SCOPED_TRACE(m->OwnName());
        std::vector<std::string> kept;
        for (const ChatLogLine& line : m->menus.roster.GetChatLog())
            if (line.text.rfind("before ", 0) == 0) kept.push_back(line.text);
        EXPECT_EQ(kept, said) << "a line of the honest player's was scrolled out of the log";
    }
}

TEST_F(HostUnderAttack, AnHonestPlayerClickingFastIsNeverTurnedOut) {
    // Able toggles his ready flag eight times a second for five seconds, and Baker picks his
    // equipment about as fast: more than a burst each, all taken and passed on.
    std::vector<int32_t> before;
    for (LobbyMachine* m : All()) before.push_back(m->menus.reports);
    const int64_t start = NowMs();
    int32_t clicks = 0;
    while (clicks < 40) {
        if (NowMs() - start >= clicks * 125) {
            able->net.SetReady(clicks % 2 == 0 ? 0 : 1);
            baker->net.SendEquipment(nullptr, nullptr);
            ++clicks;
        }
        UpdateAll(All());
        SleepMs(1);
    }
    // Every click of both reached every machine.
    EXPECT_TRUE(PumpUntil(All(), [&] {
        for (size_t i = 0; i < before.size(); ++i)
            if (All()[i]->menus.reports != before[i] + 2 * clicks) return false;
        return true;
    }));
    EXPECT_TRUE(EverySlotsAre(kSeated)) << "the last click set the flag: " << host->menus.Slots();
    for (LobbyMachine* m : {able.get(), baker.get()})
        EXPECT_EQ(host->net.GetServer()->GetRefusedCount(m->OwnId()), 0) << m->OwnName();
    Marker();
    EXPECT_TRUE(EveryRoomIs({"Boss", "Able", "Baker", "Mallory"}));
    ExpectWholeRosters();
}

// A flooder on the honest players' own address joins, sends forty member modes and forty chat
// lines at once, leaves and joins again, twelve times over. Each join is a new player, yet its
// allowances stay with the address: over all its cycles the host passed on no more of either
// than one burst and the rate over the time taken, and the honest players keep their own.
TEST_F(HostUnderAttack, ARejoiningFlooderGetsNoFreshAllowance) {
    const int32_t statusesBefore = able->menus.statuses;
    std::set<int32_t> flooders;
    const int64_t start = NowMs();
    for (int cycle = 0; cycle < 12; ++cycle) {
        std::vector<int32_t> leavesBefore;
        for (LobbyMachine* m : All()) leavesBefore.push_back(m->menus.leaves);
        HostileClient flooder;
        ASSERT_TRUE(flooder.Join(port, "Flooder")) << cycle;
        flooders.insert(int32_t(flooder.Id()));
        for (int i = 0; i < 40; ++i) {
            flooder.Send(Flag(kMsgMemberMode, 0, i % 2 == 0 ? 15u : 16u));
            flooder.Send(EncodeChatRequestMsg(0, 0, "flood"));
        }
        PumpUntil(All(), [&] { return flooder.IsTurnedOut(); }, 300);
        flooder.Transport().Close();  // leaves, if still in
        // Every machine has seen the flooder go, and so all the host passed on before it: a
        // machine the flooder's joining has not reached yet shows the room without it too.
        const auto everyoneSawItLeave = [&] {
            for (size_t i = 0; i < leavesBefore.size(); ++i)
                if (All()[i]->menus.leaves != leavesBefore[i] + 1) return false;
            return true;
        };
        ASSERT_TRUE(PumpUntil(All(), everyoneSawItLeave)) << cycle;
        ASSERT_TRUE(EveryRoomIs({"Boss", "Able", "Baker", "Mallory"})) << Rooms();
    }
    Marker();
    const double seconds = double(NowMs() - start) / 1000.0;
    int32_t chats = 0;
    for (const ChatLogLine& line : able->menus.roster.GetChatLog()) chats += flooders.count(line.playerId) != 0 ? 1 : 0;
    const int32_t statuses = able->menus.statuses - statusesBefore;
    EXPECT_LE(statuses, CNetServer::kLobbyBurst + CNetServer::kLobbyActionsPerSecond * seconds)
        << "lobby actions passed on in " << seconds << " s";
    EXPECT_LE(chats, CNetServer::kChatBurst + CNetServer::kChatLinesPerSecond * seconds)
        << "chat lines passed on in " << seconds << " s";
    EXPECT_GT(statuses, 0);
    EXPECT_GT(chats, 0);
    EXPECT_EQ(host->net.GetSession()->GetPlayerList()->count, 4) << "each flooder's record went with it";
    ExpectWholeRosters();
}

// The game's host with a password, each joiner from an address of its own. An honest player
// proves the password by hand against the challenge its connection was sent and gets in; what
// an eavesdropper heard of that handshake, sent again from another address, is refused, and so
// are a proof of all 0xFF bytes, a wrong password and none. While the hashing cannot be used,
// not even the right password gets in; once it can again, the honest transport's join does.
TEST(HostWithAPassword, OnlyAFreshProofOfTheRightPasswordGetsIn) {
    using namespace platform::net;
    LobbyMachine host(kNetRoleHostAndPlayer);
    ASSERT_TRUE(HostLobby(host, "Boss", 8, 2, "heather"));
    const uint16_t port = HostPort(host);
    const SessionFound session = FindSession(port);
    ASSERT_TRUE(session.hasPassword);
    const Guid instance = session.instance;
    const auto prove = [&](const char* password, const RawEnetPeer& peer) {
        return ProvePassword(MakePasswordKey(instance, password).value(), peer.GetChallenge(), kApplicationGuid, instance)
            .value();
    };
    // Connects from `from`, says hello with what hello() makes of the connection, and waits
    // for the host's answer; the answer's control packet.
    const auto attempt = [&](const char* from, const std::function<Bytes(RawEnetPeer&)>& hello) {
        RawEnetPeer peer(from);
        if (!peer.Connect(port, kControlMagic) || !peer.WaitChallenge(3000)) return Bytes{};
        peer.Send(3, hello(peer));
        PumpUntil({&host}, [&] {
            peer.Service(1);
            return peer.ControlPackets() > 0;
        });
        return peer.LastControlPacket();
    };
    const auto refusal = [](const Bytes& answer) { return DecodeRefusal(answer.data(), answer.size()); };

    Bytes heard;
    RawEnetPeer honest("127.0.0.2");
    ASSERT_TRUE(honest.Connect(port, kControlMagic));
    ASSERT_TRUE(honest.WaitChallenge(3000));
    heard = honest.SendHello(instance, "Honest", prove("heather", honest));
    ASSERT_TRUE(PumpUntil({&host}, [&] {
        honest.Service(1);
        return host.menus.Room().size() == 2;
    })) << "the right password gets in";
    ASSERT_EQ(honest.ControlPackets(), 1u);
    EXPECT_TRUE(DecodeWelcome(honest.LastControlPacket().data(), honest.LastControlPacket().size()));

    PasswordProof ones;
    ones.fill(0xFF);
    struct Forged {
        const char* rule;
        const char* from;
        std::function<Bytes(RawEnetPeer&)> hello;
    };
    const Forged rows[] = {
        {"the honest hello heard and sent again", "127.0.0.3", [&](RawEnetPeer&) { return heard; }},
        {"a proof of all 0xFF bytes", "127.0.0.4",
         [&](RawEnetPeer&) { return EncodeHello({kApplicationGuid, instance, "Ones", ones}); }},
        {"a wrong password", "127.0.0.5",
         [&](RawEnetPeer& peer) { return EncodeHello({kApplicationGuid, instance, "Guess", prove("heath", peer)}); }},
        {"no password", "127.0.0.6", [&](RawEnetPeer&) { return EncodeHello({kApplicationGuid, instance, "Blank"}); }},
    };
    for (const Forged& row : rows) {
        EXPECT_EQ(refusal(attempt(row.from, row.hello)), JoinResult::WrongPassword) << row.rule;
    }

    // The right proof for the connection's own challenge, made while the hashing still works,
    // and a proof of 0xFF bytes, both arriving while it does not.
    const auto unhashed = [&](const PasswordProof* proof) {
        return [&, proof](RawEnetPeer& peer) {
            const PasswordProof right = prove("heather", peer);
            SetPasswordHashingForTest(false);
            return EncodeHello({kApplicationGuid, instance, "Unhashed", proof != nullptr ? *proof : right});
        };
    };
    EXPECT_EQ(refusal(attempt("127.0.0.7", unhashed(nullptr))), JoinResult::WrongPassword)
        << "the right password while the hashing cannot be used";
    SetPasswordHashingForTest(true);
    EXPECT_EQ(refusal(attempt("127.0.0.8", unhashed(&ones))), JoinResult::WrongPassword)
        << "0xFF bytes while the hashing cannot be used";
    SetPasswordHashingForTest(true);

    HostileClient right, wrong;
    EXPECT_FALSE(wrong.Join(port, "Wrong", "heathen"));
    EXPECT_EQ(wrong.LastJoin(), JoinResult::WrongPassword);
    EXPECT_TRUE(right.Join(port, "Right", "heather")) << "the honest transport's join with the right password";
    EXPECT_TRUE(PumpUntil({&host}, [&] {
        honest.Service(1);
        return host.menus.Room() == std::vector<std::string>{"Boss", "Honest", "Right"};
    }));
    EXPECT_EQ(RosterFault(host), "");
}

// What whoever overheard one join must do for each guess of the password: the key is the
// password hash (Argon2id) of the guess salted by the session's instance, at no less than three
// passes over 32 MiB (tens of milliseconds a guess; bench_net_password measures it). Its known
// answers fix the function and its cost; the instance salts it. Over the network the right
// password still joins and a wrong one is refused.
TEST(HostWithAPassword, EachGuessOfThePasswordCostsAPasswordHash) {
    using namespace platform::net;
    EXPECT_GE(kPasswordHashPasses, 3u);
    EXPECT_GE(kPasswordHashMemory, size_t(32) << 20);
    Guid instance;
    for (uint8_t i = 0; i < 16; ++i) instance.bytes[i] = uint8_t(i + 1);
    const auto hex = [](const std::optional<PasswordKey>& key) {
        std::string text;
        for (size_t i = 0; key && i < key->size(); ++i) text += "0123456789abcdef"[(*key)[i] >> 4], text += "0123456789abcdef"[(*key)[i] & 15];
        return text;
    };
    EXPECT_EQ(hex(MakePasswordKey(instance, "heather")), "387ea15b527bd81e14a51b491e0bd31a055ed73af98c4bd7c49b0cde69cdda31");
    EXPECT_EQ(hex(MakePasswordKey(instance, "")), "beb80fba31785f736807682cc045e4356692f924b963cade4b0fc7a7f5010dc6");
    Guid other = instance;
    other.bytes[15] ^= 1;
    EXPECT_NE(MakePasswordKey(other, "heather"), MakePasswordKey(instance, "heather")) << "unsalted";

    LobbyMachine host(kNetRoleHostAndPlayer);
    ASSERT_TRUE(HostLobby(host, "Boss", 8, 2, "heather"));
    const uint16_t port = HostPort(host);
    HostileClient right, wrong;
    EXPECT_FALSE(wrong.Join(port, "Wrong", "heathen"));
    EXPECT_EQ(wrong.LastJoin(), JoinResult::WrongPassword);
    EXPECT_TRUE(right.Join(port, "Right", "heather"));
    EXPECT_TRUE(PumpUntil({&host}, [&] { return host.menus.Room() == std::vector<std::string>{"Boss", "Right"}; }));
}

TEST(HostInbox, AFloodThatFillsTheInboxTurnsOutTheFlooderNotTheBystander) {
    // The host does not take its events for a while; a player sends more than its inbox holds
    // (the rate limit set far above it, so that only the inbox stops the flood), then an honest
    // player sends a line.
    const std::unique_ptr<platform::net::EnetTransport> hosting = InboxHost("Inbox");
    ASSERT_TRUE(hosting);
    platform::net::EnetTransport& host = *hosting;
    HostileClient flooder, bystander;
    ASSERT_TRUE(flooder.Join(host.GetPort(), "Flooder"));
    ASSERT_TRUE(bystander.Join(host.GetPort(), "Bystander"));
    const Bytes status = Flag(kMsgMemberMode, 0, 15);
    for (size_t i = 0; i < platform::net::kInboxLimit + 200; ++i) flooder.Send(status);
    const int64_t start = NowMs();
    while (!flooder.IsTurnedOut() && NowMs() - start < 20000) SleepMs(5);
    ASSERT_TRUE(flooder.IsTurnedOut()) << "the inbox overflowed";
    ASSERT_TRUE(bystander.Send(Fixed(1012, 2)));
    std::map<platform::net::PlayerId, platform::net::Reason> left;
    size_t fromBystander = 0;
    TakeEventsUntil(
        host,
        [&](const platform::net::NetEvent& event) {
            if (event.kind == platform::net::NetEvent::Kind::PlayerDestroyed) left[event.player] = event.reason;
            if (event.kind == platform::net::NetEvent::Kind::Received && event.player == bystander.Id()) ++fromBystander;
        },
        [&] { return fromBystander >= 1 && left.count(flooder.Id()) != 0; });
    EXPECT_EQ(left.count(bystander.Id()), 0u) << "the bystander was turned out";
    EXPECT_EQ(fromBystander, 1u) << "the bystander's message was taken";
    ASSERT_EQ(left.count(flooder.Id()), 1u);
    EXPECT_EQ(left[flooder.Id()], platform::net::Reason::Refused);
    EXPECT_FALSE(bystander.IsTurnedOut());
}

}  // namespace

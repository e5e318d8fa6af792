// The lobby roster: room and squad bookkeeping, the lobby log lines in CP932, what the lobby
// screen is told when it is current, the start check by session mode, the status texts, and
// squad or slot numbers that name no slot.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/menus/LobbyEvents.h"
#include "game/menus/LobbyRoster.h"
#include "game/net/SessionPlayer.h"
#include "platform/encoding/Encoding.h"

namespace {

// Feeds a CLobbyRoster hand-made SessionPlayer records, with no session or screen behind it, and
// checks its state after each notification. Names are written in UTF-8 and converted to CP932, so
// expected texts match the roster's byte for byte. FakeLobby takes the place of the current lobby
// screen: passed as the last argument it writes down the calls in order, while nullptr means that
// no lobby is current. The roster hands back the same record addresses it was given, so many
// checks compare pointers, and the records must outlive the roster.
SessionPlayer MakePlayer(const char* utf8Name, uint32_t id) {
    SessionPlayer player{};
    const std::string name = platform::Utf8ToCp932(utf8Name);
    // Copies no terminator: the zeros from player{} end the string, so a name has to be shorter
    // than the field.
    std::memcpy(player.name, name.data(), name.size());
    player.id = id;
    return player;
}

std::string Sjis(const char* utf8) { return platform::Utf8ToCp932(utf8); }

// Records what the lobby screen is told, one text per call.
class FakeLobby : public CLobbyEvents {
public:
    void AddChatLine(const SessionPlayer* sender, const char* text) override {
        calls.push_back(std::string("line ") + (sender ? std::to_string(sender->id) : "system") + " " + text);
    }
    void RefreshSlots() override { calls.push_back("slots"); }
    void RequestRefresh() override { calls.push_back("refresh"); }
    void SetReady(bool ready) override { calls.push_back(ready ? "ready" : "not ready"); }
    void OnMissionStart() override { calls.push_back("start"); }
    void OnServerClosed() override { calls.push_back("closed"); }
    std::vector<std::string> calls;
};

class LobbyRosterTest : public ::testing::Test {
protected:
    // Declared before roster_, so the records are destroyed after the roster that points at them.
    // The ids are what FindPlayer and the chat entries go by.
    SessionPlayer alice_ = MakePlayer("アリス", 11), bob_ = MakePlayer("ボブ", 12), carol_ = MakePlayer("Carol", 13);
    CLobbyRoster roster_;
    FakeLobby lobby_;
};

TEST_F(LobbyRosterTest, EnterJoinLeaveWriteTheLogAndTellTheCurrentLobby) {
    roster_.SetLocalPlayer(&alice_);
    EXPECT_TRUE(roster_.OnPlayerEnter(&alice_, &lobby_));
    EXPECT_TRUE(roster_.OnPlayerEnter(&bob_, nullptr));  // lobby not current: the log only
    // Squad 1 is Hound, and the log counts slots from one, so slot 2 is announced as ハウンド小隊(3).
    EXPECT_TRUE(roster_.OnJoinSquad(&alice_, 1, 2, &lobby_));
    EXPECT_EQ(roster_.GetLocalSquad(), 1);
    EXPECT_TRUE(roster_.OnJoinSquad(&bob_, 0, 0, &lobby_));
    EXPECT_TRUE(roster_.OnLeaveSquad(1, 2, &lobby_));
    EXPECT_EQ(roster_.GetLocalSquad(), -1);
    EXPECT_EQ(roster_.GetSlotPlayerId(1, 2), nullptr);
    // Bob is still seated here. Leaving the room empties his slot too, but logs only the
    // departure, with no line for leaving the squad.
    EXPECT_TRUE(roster_.OnPlayerLeave(&bob_, &lobby_));
    EXPECT_EQ(roster_.GetSlotPlayerId(0, 0), nullptr);
    EXPECT_EQ(roster_.FindPlayer(12), nullptr);
    EXPECT_EQ(roster_.FindPlayer(11), &alice_);

    const std::vector<std::string> log = {
        Sjis("アリスさんが入室しました。"),
        Sjis("ボブさんが入室しました。"),
        Sjis("アリスさんがハウンド小隊(3)に入隊しました。"),
        Sjis("ボブさんがフォックス小隊(1)に入隊しました。"),
        Sjis("アリスさんがハウンド小隊(3)を除隊しました。"),
        Sjis("ボブさんが退室しました。"),
    };
    // Stops the test on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(roster_.GetChatLog().size(), log.size());
    for (size_t i = 0; i < log.size(); ++i) {
        // -1 is the player id of a line that the roster wrote itself.
        EXPECT_EQ(roster_.GetChatLog()[i].playerId, -1) << i;
        EXPECT_EQ(roster_.GetChatLog()[i].text, log[i]) << i;
    }
    // log[1] is absent because Bob entered with no lobby current. Entering sends only the line,
    // joining or leaving a squad sends the line and then a refresh, and leaving the room sends the
    // line and then a slot redraw.
    const std::vector<std::string> calls = {
        "line system " + log[0], "line system " + log[2], "refresh", "line system " + log[3], "refresh",
        "line system " + log[4], "refresh",  "line system " + log[5], "slots",
    };
    EXPECT_EQ(lobby_.calls, calls);
}

// Whoever sits in a slot after another is not ready until it says so (the start check counts
// the flag as that player's consent); the status stays the slot's until the player reports one.
TEST_F(LobbyRosterTest, APlayerTakingASlotIsNotReadyUntilItSaysSo) {
    // kSitsOn has no step of its own below: the next player is seated while Alice still holds the
    // slot.
    enum Leave { kLeavesSlot, kLeavesRoom, kSitsOn, kNewSession };
    const struct Case {
        const char* name;
        uint8_t ready;  // what Alice said before she went
        Leave leave;
        SessionPlayer* next;  // who sits there after her
        uint8_t expected;
    } cases[] = {
        {"ready, leaves the slot, Bob sits", 1, kLeavesSlot, &bob_, 0},
        {"ready, leaves the room, Bob sits", 1, kLeavesRoom, &bob_, 0},
        {"not ready, leaves the slot, Bob sits", 0, kLeavesSlot, &bob_, 0},
        {"ready, leaves the slot, sits there again", 1, kLeavesSlot, &alice_, 0},
        {"ready, Bob is seated over her", 1, kSitsOn, &bob_, 0},
        {"ready, seated there once more", 1, kSitsOn, &alice_, 1},
        {"ready, the names cleared for a new session, sits there again", 1, kNewSession, &alice_, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh roster for each case, since ready flags and statuses outlast the players who set
        // them.
        CLobbyRoster roster;
        for (SessionPlayer* p : {&alice_, &bob_, &carol_}) roster.OnPlayerEnter(p, nullptr);
        // Carol is the control: seated and ready in the neighbouring slot, she shows that a change
        // of player in slot 1 resets that slot alone.
        roster.OnJoinSquad(&carol_, 0, 0, nullptr);
        roster.OnReady(&carol_, 1, nullptr);
        roster.OnJoinSquad(&alice_, 0, 1, nullptr);
        roster.OnReady(&alice_, c.ready, nullptr);
        // Differs from the kLobby a slot starts with, so the later check can tell a kept status
        // from a reset one.
        roster.OnStatus(&alice_, CLobbyRoster::kEquipment, nullptr);
        if (c.leave == kLeavesSlot) roster.OnLeaveSquad(0, 1, nullptr);
        if (c.leave == kLeavesRoom) roster.OnPlayerLeave(&alice_, nullptr);
        // This empties the slot but leaves its flag at 1, so it is the join below that has to
        // bring it to 0.
        if (c.leave == kNewSession) roster.ClearNames();
        // The flag is reset when the slot's occupant changes. Alice seated over herself keeps her
        // 1; after ClearNames the slot names nobody, so the same Alice starts again at 0.
        roster.OnJoinSquad(c.next, 0, 1, nullptr);
        EXPECT_EQ(roster.GetSlotReady(0, 1), c.expected);
        // Only here does the answer hang on Bob's flag alone: the room is Bob and Carol, both in
        // Fox, and Carol is ready. In the other cases the room still has an unseated player or has
        // been emptied.
        if (c.leave == kLeavesRoom) {
            EXPECT_FALSE(roster.IsAllReady(1)) << "no start without Bob's word";
        }
        EXPECT_EQ(roster.GetSlotStatus(0, 1), CLobbyRoster::kEquipment);
        EXPECT_EQ(roster.GetSlotReady(0, 0), 1) << "the other slot keeps its player's flag";
        roster.OnReady(c.next, 1, nullptr);
        EXPECT_EQ(roster.GetSlotReady(0, 1), 1) << "until the player says so";
    }
}

TEST_F(LobbyRosterTest, LeavingTheRoomFreesOneSlotPerSquad) {
    roster_.OnPlayerEnter(&alice_, nullptr);
    // Joining does not give up an earlier seat, so Alice ends up in slots 0 and 2 of both squads.
    for (int32_t slot : {0, 2}) {
        roster_.OnJoinSquad(&alice_, 0, slot, nullptr);
        roster_.OnJoinSquad(&alice_, 1, slot, nullptr);
    }
    // The lowest slot she holds in each squad is freed, here slot 0, and slot 2 still points at
    // her.
    roster_.OnPlayerLeave(&alice_, nullptr);
    EXPECT_EQ(roster_.GetSlotPlayerId(0, 0), nullptr);
    EXPECT_EQ(roster_.GetSlotPlayerId(1, 0), nullptr);
    EXPECT_EQ(roster_.GetSlotPlayerId(0, 2), &alice_);
    EXPECT_EQ(roster_.GetSlotPlayerId(1, 2), &alice_);
    // The room entry is free, its name kept for the announcement.
    EXPECT_EQ(roster_.GetRoomEntry(0)->player, nullptr);
    EXPECT_EQ(std::string(roster_.GetRoomEntry(0)->name), Sjis("アリス"));
}

TEST_F(LobbyRosterTest, AFullRoomAndAStrangerAnnounceAnEmptyName) {
    SessionPlayer players[9];
    for (uint32_t i = 0; i < 9; ++i) players[i] = MakePlayer("P", 100 + i);
    for (SessionPlayer& player : players) roster_.OnPlayerEnter(&player, nullptr);
    EXPECT_EQ(roster_.FindPlayer(108), nullptr) << "the ninth is not recorded";
    // With no room entry to name the player, only the fixed part of the sentence is left.
    EXPECT_EQ(roster_.GetChatLog().back().text, Sjis("さんが入室しました。"));
    roster_.OnPlayerLeave(&carol_, nullptr);
    EXPECT_EQ(roster_.GetChatLog().back().text, Sjis("さんが退室しました。"));
    // A stranger's departure must not free anybody else's entry.
    for (int32_t i = 0; i < CLobbyRoster::kRoomSize; ++i) EXPECT_NE(roster_.GetRoomEntry(i)->player, nullptr) << i;
}

TEST_F(LobbyRosterTest, ReadyAndStatusReachEverySlotOfThePlayer) {
    roster_.SetLocalPlayer(&alice_);
    // Nobody has entered the room in this test: ready and status find the player by slot, not by
    // room entry.
    roster_.OnJoinSquad(&alice_, 0, 3, nullptr);
    roster_.OnJoinSquad(&alice_, 1, 0, nullptr);
    roster_.OnJoinSquad(&bob_, 0, 0, nullptr);
    lobby_.calls.clear();
    roster_.OnReady(&alice_, 1, &lobby_);
    roster_.OnReady(&bob_, 1, &lobby_);
    roster_.OnStatus(&bob_, CLobbyRoster::kBriefing, &lobby_);
    // One refresh per notification, even though Alice's flag changes in two slots. Only the local
    // player's flag also reaches SetReady, after the refresh.
    EXPECT_EQ(lobby_.calls, (std::vector<std::string>{"refresh", "ready", "refresh", "refresh"}));
    EXPECT_EQ(roster_.GetSlotReady(0, 3), 1);
    EXPECT_EQ(roster_.GetSlotReady(1, 0), 1);
    EXPECT_EQ(roster_.GetSlotStatus(0, 0), CLobbyRoster::kBriefing);
    EXPECT_EQ(roster_.GetSlotStatus(0, 3), CLobbyRoster::kLobby);
}

TEST_F(LobbyRosterTest, StatusTexts) {
    struct Case {
        int32_t status;
        uint8_t ready;
        const char* text;
    };
    // The ready flag wins over the status: 99 with the flag set reads 準備完了. Without it, a number
    // that has no text of its own, such as 18 or 0, reads 不明.
    const Case cases[] = {
        {15, 0, "ロビー"}, {16, 0, "ブリーフィング"}, {17, 0, "装備変更"}, {20, 0, "デブリーフィング"},
        {18, 0, "不明"},   {0, 0, "不明"},            {99, 1, "準備完了"}, {15, 1, "準備完了"},
    };
    for (const Case& c : cases) {
        CLobbyRoster roster;
        roster.OnJoinSquad(&alice_, 1, 3, nullptr);
        roster.OnStatus(&alice_, c.status, nullptr);
        roster.OnReady(&alice_, c.ready, nullptr);
        // The cast prints the flag as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(std::string(roster.GetSlotStatusText(1, 3)), Sjis(c.text)) << c.status << " " << int(c.ready);
    }
    EXPECT_EQ(std::string(CLobbyRoster().GetSlotStatusText(0, 0)), Sjis("ロビー")) << "every slot starts in the lobby";
}

TEST_F(LobbyRosterTest, AllReadyByMode) {
    struct Seat {
        SessionPlayer* player;
        int32_t squad, slot;
        uint8_t ready;
    };
    struct Case {
        const char* name;
        std::vector<SessionPlayer*> room;
        std::vector<Seat> seats;
        bool coop, versus, single;
    };
    // Co-op wants each player in the room seated in Fox and ready. Versus accepts either squad but
    // also counts the seats: in the last row Bob, seated in Hound without being in the room, holds
    // it back while co-op passes. The single column is true in each row.
    const Case cases[] = {
        {"empty room", {}, {}, true, true, true},
        {"all in Fox and ready", {&alice_, &bob_}, {{&alice_, 0, 0, 1}, {&bob_, 0, 3, 1}}, true, true, true},
        {"one not ready", {&alice_, &bob_}, {{&alice_, 0, 0, 1}, {&bob_, 0, 3, 0}}, false, false, true},
        {"a Hound seat", {&alice_, &bob_}, {{&alice_, 0, 0, 1}, {&bob_, 1, 0, 1}}, false, true, true},
        {"one unseated", {&alice_, &bob_}, {{&alice_, 0, 0, 1}}, false, false, true},
        {"Hound not ready, co-op ignores Hound", {&alice_}, {{&alice_, 0, 0, 1}, {&bob_, 1, 1, 0}}, true, false, true},
    };
    for (const Case& c : cases) {
        CLobbyRoster roster;
        for (SessionPlayer* player : c.room) roster.OnPlayerEnter(player, nullptr);
        for (const Seat& seat : c.seats) {
            roster.OnJoinSquad(seat.player, seat.squad, seat.slot, nullptr);
            // Must follow the join, which clears the flag when a new player takes the slot.
            roster.OnReady(seat.player, seat.ready, nullptr);
        }
        EXPECT_EQ(roster.IsAllReady(1), c.coop) << c.name;
        EXPECT_EQ(roster.IsAllReady(2), c.versus) << c.name;
        EXPECT_EQ(roster.IsAllReady(0), c.single) << c.name;
    }
}

TEST_F(LobbyRosterTest, ChatFromRoomPlayersAndStrangers) {
    roster_.OnPlayerEnter(&alice_, nullptr);
    std::string hello = "hello", who = "who?";
    const ChatEntry fromAlice{11, hello.data(), nullptr}, fromStranger{99, who.data(), nullptr};
    EXPECT_FALSE(roster_.OnChat(nullptr, &lobby_));
    EXPECT_TRUE(roster_.OnChat(&fromAlice, &lobby_));
    EXPECT_TRUE(roster_.OnChat(&fromStranger, &lobby_));
    // The stranger's line goes into the log but is not shown in the lobby.
    EXPECT_EQ(lobby_.calls, (std::vector<std::string>{"line 11 hello"}));
    // Alice's entry and the two chat lines; the null entry added nothing.
    ASSERT_EQ(roster_.GetChatLog().size(), 3u);
    EXPECT_EQ(roster_.GetChatLog()[1].playerId, 11);
    EXPECT_EQ(roster_.GetChatLog()[2].playerId, 99);
    EXPECT_EQ(roster_.GetChatLog()[2].text, "who?");
    roster_.ClearChatLog();
    EXPECT_TRUE(roster_.GetChatLog().empty());
}

TEST_F(LobbyRosterTest, TheChatLogKeepsEveryLineUntilAFloodFillsItsBytes) {
    // A line costs its record and its text. Hours of chat by a full room stay far inside.
    const size_t ordinary = sizeof(ChatLogLine) + 40;
    // size_t{} widens the product before it is multiplied out. With eight in the room this is 8 *
    // 28,800 / 10 = 23,040 lines.
    const size_t hoursOfChat = size_t{CLobbyRoster::kRoomSize} * 8 * 3600 / 10;  // a line every 10 s for 8 hours
    EXPECT_LT(hoursOfChat * ordinary * 8, CLobbyRoster::kChatLogBytes) << "8 hours of chat take less than an eighth";

    const std::string longest(511, 'x');
    const size_t longestBytes = sizeof(ChatLogLine) + longest.size();
    // Rounded down, so what is left over is smaller than one longest line and line fit + 1 has to
    // push one out.
    const size_t fit = CLobbyRoster::kChatLogBytes / longestBytes;
    const struct {
        const char* name;
        size_t lines;
        size_t length;
        size_t kept;
    } cases[] = {
        {"600 lines", 600, 40, 600},
        {"1,200 lines", 1200, 40, 1200},
        {"8 hours of a full room's chat", hoursOfChat, 40, hoursOfChat},
        {"the longest lines up to the bytes", fit, 511, fit},
        {"one longest line past the bytes", fit + 1, 511, fit},
        {"a flood of a thousand past the bytes", fit + 1000, 511, fit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLobbyRoster roster;
        std::string text(c.length, 'x');
        for (size_t i = 0; i < c.lines; ++i) {
            const std::string number = std::to_string(i);
            text.replace(0, number.size(), number);
            roster.AddChatLog(int32_t(i % 8), text.c_str());
        }
        const auto& log = roster.GetChatLog();
        ASSERT_EQ(log.size(), c.kept);
        EXPECT_LE(roster.GetChatLogBytes(), CLobbyRoster::kChatLogBytes);
        // Exact, not just under the limit: a dropped line must give back its record and its text.
        EXPECT_EQ(roster.GetChatLogBytes(), c.kept * (sizeof(ChatLogLine) + c.length));
        const size_t first = c.lines - c.kept;
        EXPECT_EQ(log.front().text.substr(0, std::to_string(first).size()), std::to_string(first)) << "the oldest go first";
        EXPECT_EQ(log.back().text.substr(0, std::to_string(c.lines - 1).size()), std::to_string(c.lines - 1));
        EXPECT_EQ(log.back().playerId, int32_t((c.lines - 1) % 8));
        roster.ClearChatLog();
        // A count left standing would make the next lines push each other out too early.
        EXPECT_EQ(roster.GetChatLogBytes(), 0u);
    }
}

TEST_F(LobbyRosterTest, ClearNamesKeepsFlagsStatusesLogAndSquad) {
    roster_.SetLocalPlayer(&alice_);
    roster_.OnPlayerEnter(&alice_, nullptr);
    roster_.OnJoinSquad(&alice_, 0, 0, nullptr);
    roster_.OnReady(&alice_, 1, nullptr);
    roster_.ClearNames();
    EXPECT_EQ(roster_.GetLocalPlayer(), nullptr);
    for (int32_t i = 0; i < CLobbyRoster::kRoomSize; ++i) {
        EXPECT_EQ(roster_.GetRoomEntry(i)->player, nullptr);
        EXPECT_EQ(roster_.GetRoomEntry(i)->name[0], '\0');
    }
    EXPECT_EQ(roster_.GetSlotPlayerId(0, 0), nullptr);
    EXPECT_EQ(roster_.GetSlotReady(0, 0), 1);
    // The squad number stays although the local player is now null, so the one does not imply the
    // other.
    EXPECT_EQ(roster_.GetLocalSquad(), 0);
    // The entry and the squad join.
    EXPECT_EQ(roster_.GetChatLog().size(), 2u);
}

TEST_F(LobbyRosterTest, NumbersNamingNoSlotChangeNothing) {
    // Squads run 0 to 1 and slots 0 to 3. The pairs step just outside each end, and the last would
    // overflow an index worked out before the range check.
    const int32_t bad[][2] = {{-1, 0}, {2, 0}, {0, -1}, {0, 4}, {1, 4}, {INT32_MAX, INT32_MIN}};
    for (const auto& b : bad) {
        EXPECT_FALSE(roster_.OnJoinSquad(&alice_, b[0], b[1], &lobby_)) << b[0] << "," << b[1];
        EXPECT_FALSE(roster_.OnLeaveSquad(b[0], b[1], &lobby_)) << b[0] << "," << b[1];
        EXPECT_EQ(roster_.GetSlotEntry(b[0], b[1]), nullptr);
        EXPECT_EQ(roster_.GetSlotPlayerId(b[0], b[1]), nullptr);
    }
    EXPECT_TRUE(roster_.GetChatLog().empty());
    EXPECT_TRUE(lobby_.calls.empty());
    // An empty slot has nobody to announce.
    EXPECT_TRUE(roster_.OnLeaveSquad(0, 0, &lobby_));
    // True above means that the numbers name a slot, not that somebody left it.
    EXPECT_TRUE(roster_.GetChatLog().empty());
}

}  // namespace

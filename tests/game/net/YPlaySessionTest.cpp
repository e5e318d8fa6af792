// The session record: its two lists, their bounds, and the lock around them.
#include "game/net/YPlaySession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Walks the next links from first, so it sees what is really linked, not what count says. Each
// neighbour must point back through prev: 5, 6, 7 gives two checks. An empty list gives an empty
// vector.
std::vector<uint32_t> Ids(CYPlaySession& session) {
    std::vector<uint32_t> ids;
    for (SessionPlayer* p = session.GetPlayerList()->first; p != nullptr; p = p->next) {
        ids.push_back(p->id);
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and this function
        // has one to return.
        if (p->next != nullptr) { EXPECT_EQ(p->next->prev, p); }
    }
    return ids;
}

TEST(YPlaySession, PlayersInArrivalOrderAndTheirRemoval) {
    std::recursive_mutex lock;
    // Declared after the lock, so the session is destroyed while the lock still exists.
    CYPlaySession session;
    ASSERT_TRUE(session.Init(lock));
    for (uint32_t id : {5u, 6u, 7u}) ASSERT_NE(session.AddPlayer(id, "p"), nullptr);
    EXPECT_EQ(Ids(session), (std::vector<uint32_t>{5, 6, 7}));
    EXPECT_EQ(session.GetPlayerList()->local, nullptr);
    // An id that is not listed must be refused and leave local as it was, here null.
    EXPECT_FALSE(session.SetLocalPlayer(9));
    EXPECT_EQ(session.GetPlayerList()->local, nullptr);
    ASSERT_TRUE(session.SetLocalPlayer(5));

    // Player 5 is both the head and the local player, so its removal must move first on to 6,
    // clear the new head's prev and reset local.
    EXPECT_TRUE(session.RemovePlayer(5));
    EXPECT_EQ(Ids(session), (std::vector<uint32_t>{6, 7}));
    EXPECT_EQ(session.GetPlayerList()->first->prev, nullptr);
    EXPECT_EQ(session.GetPlayerList()->local, nullptr) << "the local record went with its player";
    // The tail goes next, then the only record left, which must empty the list. The repeat in
    // between shows that removing an absent id fails.
    EXPECT_TRUE(session.RemovePlayer(7));
    EXPECT_FALSE(session.RemovePlayer(7));
    EXPECT_TRUE(session.RemovePlayer(6));
    EXPECT_EQ(session.GetPlayerList()->first, nullptr);
    EXPECT_EQ(session.GetPlayerList()->count, 0);
}

// The lists do not check for an id already listed: a second record of it is a record of its own,
// found only once the older has gone.
TEST(YPlaySession, AnIdAddedTwiceHasTwoRecordsAndLookupsFindTheOlder) {
    std::recursive_mutex lock;
    CYPlaySession session;
    session.Init(lock);
    SessionPlayer* first = session.AddPlayer(6, "first");
    SessionPlayer* second = session.AddPlayer(6, "second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(session.GetPlayerList()->count, 2);
    // With two records of id 6, lookup, SetLocalPlayer and RemovePlayer must all settle on the
    // older one.
    EXPECT_EQ(session.FindPlayer(6), first);
    ASSERT_TRUE(session.SetLocalPlayer(6));
    EXPECT_EQ(session.GetPlayerList()->local, first);
    ASSERT_TRUE(session.AddChat(6, "hello"));
    EXPECT_TRUE(session.RemovePlayer(6));
    EXPECT_EQ(session.FindPlayer(6), second);
    EXPECT_STREQ(session.FindPlayer(6)->name, "second");
    EXPECT_EQ(session.GetPlayerList()->count, 1);
    EXPECT_TRUE(session.RemovePlayer(6));
    EXPECT_FALSE(session.RemovePlayer(6));
    EXPECT_EQ(session.GetPlayerList()->count, 0);
    EXPECT_EQ(session.AddPlayer(0, "zero"), nullptr) << "0 names every player";
    EXPECT_EQ(session.GetPlayerList()->count, 0);
}

TEST(YPlaySession, ChatKeepsListedSendersOnlyAndTheNewestLines) {
    std::recursive_mutex lock;
    CYPlaySession session;
    session.Init(lock);
    session.AddPlayer(3, "Fox");
    EXPECT_FALSE(session.AddChat(4, "stranger"));
    EXPECT_EQ(session.GetChatList()->count, 0);
    const std::string longLine(600, 'x');
    ASSERT_TRUE(session.AddChat(3, longLine.c_str()));
    // 600 characters go in and 511 are kept, not counting the terminator; a line that is too long
    // is shortened, not refused.
    EXPECT_EQ(std::strlen(session.GetChatList()->first->text), 511u);
    for (int i = 0; i < CYPlaySession::kChatLimit + 5; ++i) session.AddChat(3, std::to_string(i).c_str());
    EXPECT_EQ(session.GetChatList()->count, CYPlaySession::kChatLimit);
    // The long line is already listed, so the loop brings the total to kChatLimit + 6. The six
    // oldest go, namely the long line and "0" to "4", which leaves "5" at the head.
    EXPECT_STREQ(session.GetChatList()->first->text, "5");
    session.ClearChat();
    EXPECT_EQ(session.GetChatList()->first, nullptr);
}

TEST(YPlaySession, PlayerListIsBounded) {
    std::recursive_mutex lock;
    CYPlaySession session;
    session.Init(lock);
    // Ids start at 1 because 0 is refused whatever the room left.
    for (uint32_t id = 1; id <= CYPlaySession::kPlayerLimit; ++id) ASSERT_NE(session.AddPlayer(id, "p"), nullptr);
    EXPECT_EQ(session.AddPlayer(100, "one too many"), nullptr);
    session.ClearPlayers();
    EXPECT_EQ(session.GetPlayerList()->count, 0);
}

TEST(YPlaySession, TwoThreadsAddingPlayersKeepTheListWhole) {
    std::recursive_mutex lock;
    CYPlaySession session;
    session.Init(lock);
    std::thread a([&] {
        for (uint32_t id = 1; id <= 8; ++id) session.AddPlayer(id, "a");
    });
    std::thread b([&] {
        // The two id ranges do not overlap, so 8 + 8 adds must give 16 records.
        for (uint32_t id = 101; id <= 108; ++id) session.AddPlayer(id, "b");
    });
    a.join();
    b.join();
    // Read only after both joins. The walk and the counter are checked separately, as a lost link
    // or a lost increment would show in just one of them.
    EXPECT_EQ(Ids(session).size(), 16u);
    EXPECT_EQ(session.GetPlayerList()->count, 16);
}

}  // namespace

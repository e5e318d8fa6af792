// The network game manager's queue to the menus: calls posted from other threads run on the
// updating thread, in order, only while menus are attached; a detach drops what waits; the
// queue is bounded.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "game/net/NetGame.h"
#include "game/net/NetMenuLink.h"
#include "game/net/SessionPlayer.h"

namespace {

// Fake menus that turn the calls they get into short texts, so a test can compare a whole sequence
// at once. OnNetEvent2 and OnNetEvent3 return true without leaving a record, so a test can't see
// them here.
class RecordingMenus : public CNetMenuLink {
public:
    bool OnPlayerEnter(SessionPlayer* player) override { return Note("enter " + std::to_string(player->id)); }
    bool OnPlayerLeave(SessionPlayer*) override { return Note("leave"); }
    // Squad and slot are joined with no separator: squad 1, slot 3 gives "join 13". The text is
    // unambiguous only while both are single digits.
    bool OnJoinSquad(SessionPlayer*, int32_t squad, int32_t slot) override {
        return Note("join " + std::to_string(squad) + std::to_string(slot));
    }
    bool OnLeaveSquad(int32_t, int32_t) override { return Note("unjoin"); }
    bool OnNetEvent2(int32_t, const char*) override { return true; }
    bool OnNetEvent3(SessionPlayer*, const void*, const void*) override { return true; }
    bool OnStatus(SessionPlayer*, int32_t) override { return Note("status"); }
    bool OnReady(SessionPlayer*, uint8_t) override { return Note("ready"); }
    bool OnMissionStart() override { return Note("start"); }
    bool OnServerClosed() override { return Note("closed"); }
    bool OnSessionListChanged() override { return Note("sessions"); }
    bool OnChat(const ChatEntry*) override { return Note("chat"); }

    // Adds to both lists together, so threads[i] is the thread that made calls[i]. There is no
    // lock, so a test must not read the lists while another thread may still be calling.
    bool Note(const std::string& call) {
        calls.push_back(call);
        threads.push_back(std::this_thread::get_id());
        return true;
    }
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
};

TEST(NetGameTest, CallsFromTheNetworkThreadRunInOrderAtUpdate) {
    CNetGame net;
    EXPECT_EQ(net.GetPort(), 2309);
    EXPECT_EQ(net.GetMode(), 0);
    RecordingMenus menus;
    net.AttachMenu(&menus);
    // Static, so the lambdas below can name it without capturing it, and it outlives any call
    // still waiting in the queue.
    static SessionPlayer player{};
    player.id = 7;
    std::thread network([&] {
        net.PostToMenus([](CNetMenuLink& m) { m.OnPlayerEnter(&player); });
        net.PostToMenus([](CNetMenuLink& m) { m.OnJoinSquad(&player, 1, 3); });
        net.PostToMenus([](CNetMenuLink& m) { m.OnMissionStart(); });
    });
    // Joining first means all three posts are done, so an empty list shows that they were queued
    // and not merely late.
    network.join();
    EXPECT_TRUE(menus.calls.empty()) << "nothing runs on the network thread";
    net.Update(0);
    EXPECT_EQ(menus.calls, (std::vector<std::string>{"enter 7", "join 13", "start"}));
    // The comparison above has already established three entries, so this loop can't pass by
    // having nothing to check.
    for (std::thread::id id : menus.threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(net.GetQueuedCount(), 0u);
}

TEST(NetGameTest, DetachDropsWaitingCallsAndLaterOnes) {
    CNetGame net;
    RecordingMenus menus;
    net.AttachMenu(&menus);
    // One call is waiting when the menus detach and the next is posted with none attached; Update
    // must run neither.
    net.PostToMenus([](CNetMenuLink& m) { m.OnServerClosed(); });
    net.Detach();
    net.PostToMenus([](CNetMenuLink& m) { m.OnChat(nullptr); });
    net.Update(0);
    EXPECT_TRUE(menus.calls.empty());
    // A call that detaches the menus stops the calls behind it.
    net.AttachMenu(&menus);
    // Detaches from inside a running call, while "closed" is already queued behind it, so Update
    // has to cope with the queue changing under it.
    net.PostToMenus([&](CNetMenuLink& m) {
        m.OnMissionStart();
        net.Detach();
    });
    net.PostToMenus([](CNetMenuLink& m) { m.OnServerClosed(); });
    net.Update(0);
    EXPECT_EQ(menus.calls, (std::vector<std::string>{"start"}));
}

TEST(NetGameTest, TheQueueIsBounded) {
    CNetGame net;
    // No menus are attached, yet posts succeed until the limit: the result tells whether there was
    // room, not whether the call will run.
    for (size_t i = 0; i < CNetGame::kQueueLimit; ++i) ASSERT_TRUE(net.PostToMenus([](CNetMenuLink&) {}));
    EXPECT_FALSE(net.PostToMenus([](CNetMenuLink&) {}));
    // An update makes room again even with no menus to call.
    net.Update(0);
    EXPECT_TRUE(net.PostToMenus([](CNetMenuLink&) {}));
}

}  // namespace

// A session with a password admits only a joiner who gives it, on the in-memory network and over
// ENet on loopback; the game's own join gives none, and is refused with the text for a wrong
// password, which no log line gives away.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/net/HostSettings.h"
#include "game/net/NetClient.h"
#include "game/net/NetGame.h"
#include "game/net/ResultTexts.h"
#include "game/net/SessionAppData.h"
#include "game/net/YPlayClient.h"
#include "game/net/YPlaySession.h"
#include "platform/encoding/Encoding.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/MemoryHub.h"
#include "tests/game/net/DebugLogLines.h"

namespace {

using namespace platform::net;

// One kind of transport: how to make an end, let the network carry, and where a host is asked.
struct Network {
    const char* name;
    std::function<std::unique_ptr<Transport>()> make;
    // Called before each round of polling: the in-memory hub moves on by one step, while for ENet
    // a sleep of 2 ms gives the sockets time.
    std::function<void()> carry;
    std::string address;
};

SessionFound Find(Transport& searcher, const Network& network, uint16_t port) {
    // A search that cannot start and one that finds nothing within 3 seconds both give an empty
    // SessionFound, so the caller has to check the result before joining with it.
    if (!searcher.Search(kApplicationGuid, network.address, port)) return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    NetEvent event;
    while (std::chrono::steady_clock::now() < deadline) {
        network.carry();
        while (searcher.Poll(event)) {
            // Other answers are passed over; only the session on the wanted port counts.
            if (event.kind == NetEvent::Kind::SessionFound && event.session.port == port) return event.session;
        }
    }
    return {};
}

TEST(SessionPassword, ASessionWithAPasswordAdmitsOnlyAJoinerWhoGivesIt) {
    MemoryHub hub;
    EnetOptions loopback;
    loopback.bindAddress = "127.0.0.1";
    const Network networks[] = {
        {"in memory", [&hub] { return hub.CreateEndpoint(); }, [&hub] { hub.Step(); }, "hub"},
        {"ENet", [loopback] { return std::make_unique<EnetTransport>(loopback); },
         [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }, "127.0.0.1"},
    };
    // "Secret" against "secret" shows that case matters, and the last row that a password given to
    // a session without one does no harm. The five rows run on both networks, which makes ten
    // joins.
    const struct {
        const char* session;  // the host's password, "" for none
        const char* given;    // what the joiner gives
        JoinResult expected;
    } rows[] = {
        {"secret", "", JoinResult::WrongPassword},      {"secret", "Secret", JoinResult::WrongPassword},
        {"secret", "secret", JoinResult::Joined},       {"", "", JoinResult::Joined},
        {"", "anything", JoinResult::Joined},
    };
    for (const Network& network : networks) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(network.name) + ": session '" + row.session + "', given '" + row.given + "'");
            std::unique_ptr<Transport> host = network.make(), joiner = network.make();
            HostOptions options;
            options.application = kApplicationGuid;
            // Port 0 leaves the choice to the transport, so the searcher is told the actual port
            // from GetPort.
            options.port = 0;
            options.maxPlayers = 4;
            options.hasPassword = row.session[0] != '\0';
            options.password = row.session;
            PlayerId hostPlayer = 0;
            ASSERT_TRUE(host->Host(options, hostPlayer));
            const SessionFound found = Find(*joiner, network, host->GetPort());
            // Also catches an empty result from Find, before its instance and address are used for
            // the join.
            ASSERT_EQ(found.port, host->GetPort());
            // The joiner can tell from the search alone, before any join, whether a password is
            // needed.
            EXPECT_EQ(found.hasPassword, options.hasPassword);
            JoinAnswer answer;
            EXPECT_EQ(joiner->Join({kApplicationGuid, found.instance, found.address, found.port, "Bea", row.given}, answer),
                      row.expected);
            joiner->Close();
            host->Close();
        }
    }
}

// What the server creation screen asks for, with the password given.
HostSettings Settings(const char* password, std::vector<uint8_t>& appData) {
    HostSettings settings;
    std::strcpy(settings.sessionName, "Glen Room");
    std::strcpy(settings.hostName, "Ann");
    settings.passwordFlag = password[0] != '\0' ? 1 : 0;
    std::strcpy(settings.password, password);
    SessionAppData data;
    data.mode = 2;
    appData = EncodeSessionAppData(data);
    // The settings hold a bare pointer into the caller's vector, which is why that is passed in by
    // reference: it must stay alive and unchanged for as long as the settings are used.
    settings.appData = appData.data();
    settings.appDataSize = static_cast<uint32_t>(appData.size());
    return settings;
}

TEST(SessionPassword, TheGamesOwnJoinOfASessionWithAPasswordIsRefusedAsAWrongPassword) {
    // Set up before both passes, so that the check at the end covers the lines of the refused join
    // and of the open one.
    LogLines log;
    MemoryHub hub;
    const auto endpoints = [&hub] { return hub.CreateEndpoint(); };
    for (const char* password : {"secret", ""}) {
        SCOPED_TRACE(std::string("password '") + password + "'");
        // New games for each pass, gone at its end; the check for exactly one found session relies
        // on the previous host no longer answering.
        CNetGame host(endpoints), client(endpoints);
        host.OpenSession();
        host.SetRole(kNetRoleHostAndPlayer);
        std::vector<uint8_t> appData;
        const HostSettings settings = Settings(password, appData);
        ASSERT_TRUE(host.HostSession(&settings));
        client.OpenSession();
        client.SetRole(kNetRoleClient);
        ASSERT_TRUE(client.EnumSessions(nullptr));
        // Takes in the answer to the search; the session list is read only after it.
        client.Update(0);
        ASSERT_EQ(client.GetSessionList()->size(), 1u);
        const bool open = password[0] == '\0';
        // The call takes an index and a player name but no password, so it succeeds only when the
        // session has none.
        EXPECT_EQ(client.JoinSession(0, "Bea"), open);
        const CYPlayClient& engine = *client.GetClient()->GetEngineClient();
        EXPECT_EQ(engine.GetLastJoinResult(), open ? JoinResult::Joined : JoinResult::WrongPassword);
        if (!open) {
            // The text is checked twice: against the table's entry for this code, then against the
            // wording itself, so a changed table entry is noticed as well.
            EXPECT_STREQ(engine.GetLastJoinText(), DXPLAY_ErrorText(static_cast<int32_t>(0x80158410)));
            EXPECT_EQ(platform::Cp932ToUtf8(engine.GetLastJoinText()), "パスワードが正しくありません。");
            EXPECT_EQ(client.GetSession()->GetPlayerList()->count, 0) << "nobody was let in";
        }
    }
    // Only the password of the first pass is looked for, since an empty string would be found in
    // every line.
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

}  // namespace

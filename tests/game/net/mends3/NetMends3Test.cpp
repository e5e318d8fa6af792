// Network play as its parts give it: a session with a password admits only a joiner who gives
// it (the game's own join gives none, and is refused with the text for a wrong password), the
// session layer's table of result texts, a chat line delivered into a battle's message log, a
// host that reports none of its computer-driven machines' targets, and the echo's elapsed time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BattleTracking.h"
#include "tests/game/net/SampleGameSuite.h"
#include "apps/battlerun/NetBattleRig.h"
#include "engine/core/DebugLog.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/battle/UnitController.h"
#include "game/interface/ConsoleSystem.h"
#include "game/interface/MessageLog.h"
#include "game/net/HostSettings.h"
#include "game/net/NetClient.h"
#include "game/net/NetServer.h"
#include "game/net/ResultTexts.h"
#include "game/net/SessionAppData.h"
#include "game/net/YPlayClient.h"
#include "game/net/YPlaySession.h"
#include "game/units/Unit.h"
#include "platform/encoding/Encoding.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/MemoryHub.h"
#include "platform/time/Clock.h"

namespace {

using namespace platform::net;

// Every line the debug log writes while it lives.
class LogLines {
public:
    // The sink captures this, so the object must stay where it is for as long as the sink is
    // installed. Lines are added under the mutex, which lets a thread other than the test's write
    // to the log.
    LogLines() {
        DebugLog.SetSink([this](const std::string& line) {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_lines.push_back(line);
        });
    }
    // Takes the sink away before the members die, since the log would otherwise call into a
    // destroyed object. It sets none rather than restoring an earlier one, so two of these must
    // not overlap.
    ~LogLines() { DebugLog.SetSink(nullptr); }
    // Hands out a copy made under the lock, so the caller can walk it while further lines arrive.
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// One kind of transport: how to make an end, let the network carry, and where a host is asked.
struct Network {
    const char* name;
    std::function<std::unique_ptr<Transport>()> make;
    // Called between polls: the in-memory hub is stepped by hand, while ENet just needs a little
    // real time to pass.
    std::function<void()> carry;
    std::string address;
};

// Asks for sessions and returns the first answer that comes from the wanted port, passing over any
// other host that replies. If the search can't start or three seconds go by, the result is an
// empty SessionFound, so the caller has to compare the port before using it.
SessionFound Find(Transport& searcher, const Network& network, uint16_t port) {
    if (!searcher.Search(kApplicationGuid, network.address, port)) return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    NetEvent event;
    while (std::chrono::steady_clock::now() < deadline) {
        network.carry();
        // Drains the queue after each carry, because one carry may bring several events and the
        // wanted one need not be the first.
        while (searcher.Poll(event)) {
            if (event.kind == NetEvent::Kind::SessionFound && event.session.port == port) return event.session;
        }
    }
    return {};
}

TEST(NetMends3, ASessionWithAPasswordAdmitsOnlyAJoinerWhoGivesIt) {
    // Declared before the networks because their lambdas hold it by reference.
    MemoryHub hub;
    EnetOptions loopback;
    loopback.bindAddress = "127.0.0.1";
    const Network networks[] = {
        {"in memory", [&hub] { return hub.CreateEndpoint(); }, [&hub] { hub.Step(); }, "hub"},
        {"ENet", [loopback] { return std::make_unique<EnetTransport>(loopback); },
         [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }, "127.0.0.1"},
    };
    // The rows fix two rules: the comparison is case sensitive, as "Secret" does not open
    // "secret", and a session without a password lets in a joiner whatever it gives.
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
            // Each row gets a new pair of ends, so a refused join leaves nothing behind for the
            // next row.
            std::unique_ptr<Transport> host = network.make(), joiner = network.make();
            HostOptions options;
            options.application = kApplicationGuid;
            // No fixed port is asked for; the one in use is read back with GetPort, and the search
            // and the join both work from that.
            options.port = 0;
            options.maxPlayers = 4;
            options.hasPassword = row.session[0] != '\0';
            options.password = row.session;
            PlayerId hostPlayer = 0;
            ASSERT_TRUE(host->Host(options, hostPlayer));
            const SessionFound found = Find(*joiner, network, host->GetPort());
            // Stops here when the search found nothing, as the join below needs the instance and
            // address from the answer.
            ASSERT_EQ(found.port, host->GetPort());
            // The search answer already tells whether a password is needed, before any join is
            // tried.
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
    // The flag follows from the text: "secret" gives 1 and "" gives 0, so the two fields agree.
    settings.passwordFlag = password[0] != '\0' ? 1 : 0;
    std::strcpy(settings.password, password);
    SessionAppData data;
    data.mode = 2;
    appData = EncodeSessionAppData(data);
    // The settings keep a bare pointer into the caller's vector. The vector must outlive them and
    // must not be resized while they are in use, which is why it is passed in rather than made
    // here.
    settings.appData = appData.data();
    settings.appDataSize = static_cast<uint32_t>(appData.size());
    return settings;
}

TEST(NetMends3, TheGamesOwnJoinOfASessionWithAPasswordIsRefusedAsAWrongPassword) {
    // Installed before the games exist, so the lines of hosting, searching and joining in both
    // rounds are all caught for the check at the end.
    LogLines log;
    MemoryHub hub;
    const auto endpoints = [&hub] { return hub.CreateEndpoint(); };
    // The open session is the control: the same steps must succeed without a password, so the
    // refusal can come from nothing but the password.
    for (const char* password : {"secret", ""}) {
        SCOPED_TRACE(std::string("password '") + password + "'");
        CNetGame host(endpoints), client(endpoints);
        host.OpenSession();
        host.SetRole(kNetRoleHostAndPlayer);
        std::vector<uint8_t> appData;
        const HostSettings settings = Settings(password, appData);
        ASSERT_TRUE(host.HostSession(&settings));
        client.OpenSession();
        client.SetRole(kNetRoleClient);
        // EnumSessions sends the question and Update takes in the answers. JoinSession picks from
        // the list by index, so the list must hold the session first.
        ASSERT_TRUE(client.EnumSessions(nullptr));
        client.Update(0);
        ASSERT_EQ(client.GetSessionList()->size(), 1u);
        const bool open = password[0] == '\0';
        // The arguments are the index in the session list and the player's name; there is no place
        // for a password, so the join succeeds exactly when the session is open.
        EXPECT_EQ(client.JoinSession(0, "Bea"), open);
        const CYPlayClient& engine = *client.GetClient()->GetEngineClient();
        EXPECT_EQ(engine.GetLastJoinResult(), open ? JoinResult::Joined : JoinResult::WrongPassword);
        if (!open) {
            // The cast is needed because the code has its top bit set and the function takes a
            // signed number. The text comes back in CP932, hence the conversion before it is
            // compared with the literal below.
            EXPECT_STREQ(engine.GetLastJoinText(), DXPLAY_ErrorText(static_cast<int32_t>(0x80158410)));
            EXPECT_EQ(platform::Cp932ToUtf8(engine.GetLastJoinText()), "パスワードが正しくありません。");
            EXPECT_EQ(client.GetSession()->GetPlayerList()->count, 0) << "nobody was let in";
        }
    }
    // Runs after both rounds, and prints any line that gives the password away.
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST(NetMends3, TheSessionTableKnowsExactlyItsFiftyEightCodes) {
    const uint32_t codes[] = {
        0x0015800E, 0x80004001, 0x80004002, 0x80004003, 0x80004005, 0x8007000E, 0x80070057, 0x80158030, 0x80158040,
        0x80158050, 0x80158060, 0x80158070, 0x80158080, 0x80158100, 0x80158110, 0x80158120, 0x80158130, 0x80158140,
        0x80158150, 0x80158160, 0x80158175, 0x80158180, 0x80158210, 0x80158220, 0x80158230, 0x80158240, 0x80158260,
        0x80158270, 0x80158280, 0x80158290, 0x80158300, 0x80158310, 0x80158320, 0x80158340, 0x80158350, 0x80158360,
        0x80158370, 0x80158380, 0x80158390, 0x80158400, 0x80158410, 0x80158420, 0x80158430, 0x80158440, 0x80158450,
        0x80158460, 0x80158470, 0x80158480, 0x80158490, 0x80158510, 0x80158520, 0x80158530, 0x80158570, 0x80158590,
        0x80158610, 0x80158630, 0x80158640, 0x80158650,
    };
    ASSERT_EQ(std::size(codes), 58u);
    // Code 0 is not in the list, so its text serves as the answer for an unknown code. Comparing
    // with it keeps the test free of the wording.
    const std::string undefined = DXPLAY_ErrorText(0);
    std::set<std::string> texts;
    for (uint32_t code : codes) {
        const std::string text = DXPLAY_ErrorText(static_cast<int32_t>(code));
        EXPECT_NE(text, undefined) << std::hex << code;
        // The insert fails on a text already seen, so two codes mapped to one text are caught as
        // well as a code that is missing.
        EXPECT_TRUE(texts.insert(text).second) << std::hex << code << " shares its text";
    }
    // These lie next to known codes, such as 0x80158170 between 0x80158160 and 0x80158175, so a
    // lookup that took the nearest entry would fail here.
    for (uint32_t code : {0x80158170u, 0x80158090u, 0x80158020u}) {
        EXPECT_EQ(DXPLAY_ErrorText(static_cast<int32_t>(code)), undefined) << std::hex << code;
    }
}

// A network battle of the sample game on the in-memory network, every machine's traffic tapped.
class NetMends3Battle : public SampleGameSuite {
protected:
    void Gather(int32_t players, int32_t mission) {
        rig = std::make_unique<CNetBattleRig>(
            [this] {
                // Each endpoint gets its own record, in the order the rig asks for them. The
                // records sit behind unique_ptr because the taps keep plain pointers to them,
                // which must survive the growth of the vector.
                traffic.push_back(std::make_unique<Traffic>());
                traffic.back()->frame = &frame;
                return std::make_unique<Tap>(hub.CreateEndpoint(), traffic.back().get());
            },
            [this] { hub.Step(); }, "hub");
        ASSERT_TRUE(rig->Gather(players, mission)) << rig->GetError();
    }
    void Step() {
        // Read before the rig steps, so that what is sent during the step is marked with the frame
        // it belongs to and not the one after.
        frame = rig->GetFrame();
        rig->Step();
    }
    CBattleWorld& World(size_t machine) { return *rig->At(machine)->World(); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // rig and its taps go while the records, the frame number and the hub they refer to still
    // exist.
    MemoryHub hub{11};
    int32_t frame = 0;
    std::vector<std::unique_ptr<Traffic>> traffic;  // the host's first
    std::unique_ptr<CNetBattleRig> rig;
};

TEST_F(NetMends3Battle, TheHostReportsNoneOfItsComputerDrivenMachinesTargets) {
    Gather(2, 1);  // the co-operative mission whose enemies soon come within reach
    ASSERT_TRUE(rig->Start()) << rig->GetError();
    // Every computer-driven machine's target on the host, step by step: they change.
    std::vector<const CUnit*> computer;
    for (CSquad* squad = World(0).GetFirstSquad(); squad; squad = static_cast<CSquad*>(squad->GetNext())) {
        for (int32_t slot = 0; slot < 4; ++slot) {
            const CSquadMember* member = squad->GetMember(slot);
            // Empty slots, members without a unit and members without a controller are passed
            // over, and so are those with another kind of controller.
            if (member && member->GetUnit() && member->GetController() && member->GetController()->GetKind() == kControllerAi)
                computer.push_back(member->GetUnit());
        }
    }
    ASSERT_FALSE(computer.empty());
    // Starting from null makes the first target chosen count as a change: null, then A, then B
    // gives two.
    std::vector<const CUnit*> targets(computer.size(), nullptr);
    int32_t changes = 0;
    for (int32_t n = 0; n < 600; ++n) {
        Step();
        for (size_t i = 0; i < computer.size(); ++i) {
            if (computer[i]->GetTarget() != targets[i]) ++changes;
            targets[i] = computer[i]->GetTarget();
        }
    }
    // Without this the check below would prove little, as a host whose machines never chose a
    // target would have nothing to report.
    EXPECT_GT(changes, 0) << "the computer chose targets";
    for (const auto& machine : traffic) {
        for (const Traffic::Entry& e : machine->sent) EXPECT_NE(e.message.id, kMsgAiTargets) << "frame " << e.frame;
    }
}

TEST_F(NetMends3Battle, AChatLineDeliveredInBattleGoesToTheConsolesMessageLog) {
    Gather(2, 1);
    ASSERT_TRUE(rig->Start()) << rig->GetError();
    Step();
    CNetGame& client = *rig->At(1)->net;
    // With no menu link and a battle link in place, the battle is where DeliverChat has to bring
    // the line.
    ASSERT_EQ(client.GetMenuLink(), nullptr);
    ASSERT_NE(client.GetBattleLink(), nullptr);
    const CMessageLog* log = rig->At(1)->scene->GetConsole()->GetMessageLog();
    // Puts the line straight into the client's session under the host's id, so no network traffic
    // is involved.
    ASSERT_TRUE(client.GetSession()->AddChat(rig->At(0)->Id(), "over the hill"));
    // Counted after the line is queued, so the one added line must come from DeliverChat itself.
    const int32_t before = log->GetLineCount();
    EXPECT_TRUE(client.DeliverChat());
    ASSERT_EQ(log->GetLineCount(), before + 1);
    EXPECT_STREQ(log->GetLine(log->GetLineCount() - 1), "over the hill");
}

TEST_F(NetMends3Battle, AClientLogsTheTimeAnEchoTookOutsideABattleToo) {
    LogLines log;
    // The machines are gathered but the rig is not started, so the echo is handled with no battle
    // running.
    Gather(2, 0);
    const auto echo = [&] {
        // Dated 250 ms back, so the time logged has a known lower bound without the test having to
        // wait.
        const uint32_t sent = platform::MonotonicMilliseconds() - 250;
        rig->At(0)->net->GetServer()->EchoPing(rig->At(1)->Id(), static_cast<int32_t>(sent));
        // The host's echo has to be carried by the hub before the client's Pump can handle it and
        // write the log line.
        hub.Step();
        rig->At(1)->net->GetClient()->GetEngineClient()->Pump();
        const std::string prefix = "テストメッセージPing時間(";
        // Takes the first line that begins with the prefix and reads the number after it; stol
        // stops at the first character that is no digit. With no such line the result is -1, which
        // fails the lower bound.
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

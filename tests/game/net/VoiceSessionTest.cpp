// Voice chat through the session wrappers: a host whose player talks too and two clients, with
// synthetic microphones and loudspeakers, on the in-memory network and once over ENet on
// loopback. Time runs in 20 ms frames: every machine records one frame, runs its session and
// voice, and its loudspeaker plays one frame; the host's clock moves with them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "VoiceFakes.h"
#include "game/net/HostSettings.h"
#include "game/net/NetPeer.h"
#include "game/net/ResultTexts.h"
#include "game/net/VoicePackets.h"
#include "game/net/YPVoiceClient.h"
#include "game/net/YPlayClient.h"
#include "game/net/YPlayServer.h"
#include "game/net/YPlaySession.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/MemoryHub.h"
#include "platform/voice/VoiceCodec.h"

namespace {

using namespace voicetest;

// Runs complete voice sessions and checks who hears whom. VoiceParty ties one host and its clients
// to a transport factory and a step callback, so the same code drives the in-memory hub and ENet.
// A test hosts, joins the clients, schedules tones by tick and calls Run, which moves microphones,
// server, clients, loudspeakers, network and the host's clock one frame on. The result is then
// read from each RecordingSpeaker, which files sound under the talker's id. Ids and loudspeakers
// exist only after a machine has hosted or joined, so hosting and joining come first.
class CountingPeer : public CNetPeer {
public:
    // Accepts each message but counts only received game data. The voice-off test compares this
    // count before and after a voice packet to show that the packet never reaches the game.
    bool OnMessage(uint32_t type, const void*) override {
        if (type == kNetMsgReceive) ++received;
        return true;
    }
    int received = 0;
};

// One computer's side of the party. The lock is declared before the session that is initialised
// with it, so it is built first and destroyed last.
struct Machine {
    explicit Machine(bool voice) {
        session.Init(lock);
        session.SetVoiceEnabled(voice);
    }
    std::vector<size_t> talk;  // ticks at which the microphone hears a tone
    double hz = 440.0;
    std::recursive_mutex lock;
    CYPlaySession session;
    CountingPeer peer;
    Devices devices;
};

// As a voice target, id 0 stands for every player. VoiceParty::Id also returns 0 while a machine
// has no local player, so an id must not be used as a target before the join has finished.
constexpr uint32_t kEveryone = 0;

// A host (index 0, its player talks too) and clients (1, 2, ...).
class VoiceParty {
public:
    // The factory is copied into the server and into each client, so each makes its own transport.
    // With clients set to 0 the party is a host alone.
    VoiceParty(TransportFactory transports, std::function<void()> step, bool voice = true, size_t clients = 2)
        : m_step(std::move(step)), m_host(voice), m_server(transports) {
        m_server.Init(&m_host.session, &m_host.peer);
        // The host reads m_clockMs as its voice clock, so what it times follows Run's ticks,
        // however fast the test really runs. The callback holds this, so a party must not be moved
        // or copied once built. Clients get an empty clock.
        m_server.SetVoiceOptions({m_host.devices.Factory(), [this] { return m_clockMs; }});
        for (size_t i = 0; i < clients; ++i) {
            m_clients.push_back(std::make_unique<ClientMachine>(voice, transports));
            m_clients.back()->client.SetVoiceOptions({m_clients.back()->devices.Factory(), {}});
        }
    }

    // The port is left at 0 and Join asks the server which port it has. Only the address pointer
    // is kept, so the string must outlive the party; the tests pass literals.
    bool Host(const char* address, bool hostPlays = true) {
        HostSettings settings;
        std::strcpy(settings.sessionName, "Voice Room");
        std::strcpy(settings.hostName, "Boss");
        settings.port = 0;
        settings.maxPlayers = 8;
        settings.hostPlays = hostPlays;
        m_address = address;
        return m_server.CreateSession(&settings);
    }

    // Takes a machine index from 1 up. The search loop pumps this client alone and gives the
    // network a step between tries, at most 2000 times. The wait for the id uses Run, so the
    // party's tick has moved on when this returns, and tests schedule their talk relative to
    // Now().
    bool Join(size_t index) {
        CYPlayClient& client = m_clients[index - 1]->client;
        client.EnumSession(m_address, m_server.GetPort());
        for (int i = 0; i < 2000 && client.GetHostCount() == 0; ++i) {
            client.Pump();
            if (client.GetHostCount() == 0) m_step();
        }
        // Stops here if no host was found in time, or if JoinSession refuses, which it also does
        // when the client's sound devices fail.
        if (client.GetHostCount() == 0 || !client.JoinSession(0, "Pilot")) return false;
        // Joined once the host has told the newcomer its own id.
        for (int i = 0; i < 2000 && Id(index) == 0; ++i) Run(1);
        return Id(index) != 0;
    }

    bool JoinAll() {
        for (size_t i = 1; i <= m_clients.size(); ++i) {
            if (!Join(i)) return false;
        }
        return true;
    }

    // Index 0 is the host, so client n sits at m_clients[n - 1]. Client() below has no case for
    // the host and needs an index of 1 or more.
    Machine& At(size_t index) { return index == 0 ? m_host : *m_clients[index - 1]; }
    CYPlayServer& Server() { return m_server; }
    CYPlayClient& Client(size_t index) { return m_clients[index - 1]->client; }
    uint32_t Id(size_t index) {
        const SessionPlayer* local = At(index).session.GetPlayerList()->local;
        return local != nullptr ? local->id : 0;
    }
    // Needs a loudspeaker that has been made. With voice off no device is opened, and this would
    // dereference null.
    RecordingSpeaker& Speaker(size_t index) { return *At(index).devices.speaker; }
    size_t Now() const { return m_tick; }

    // An empty list becomes a count of 0 with a null pointer, which means talking to nobody. The
    // host's own player has no CYPlayClient, so its targets go through the server.
    bool Target(size_t index, std::vector<uint32_t> ids) {
        const auto* data = ids.empty() ? nullptr : ids.data();
        const auto count = static_cast<int32_t>(ids.size());
        return index == 0 ? m_server.ChangeVoiceTarget(count, data) : Client(index).ChangeVoiceTarget(count, data);
    }

    // Machine index talks from now for frames frames.
    void Talk(size_t index, size_t from, size_t frames) {
        // The ticks are absolute and calls add up, so a test can lay out several stretches before
        // one Run. Talk(1, 30, 25) puts a tone on ticks 30 to 54.
        for (size_t t = from; t < from + frames; ++t) At(index).talk.push_back(t);
    }

    // The order within a tick matters. Microphones are filled first so that the pumps find this
    // tick's frame, and loudspeakers play only after all pumps. The server is pumped before the
    // clients, so it gets its next turn at what they send one tick later.
    void Run(size_t ticks) {
        for (size_t n = 0; n < ticks; ++n, ++m_tick) {
            for (size_t i = 0; i <= m_clients.size(); ++i) Record(At(i));
            m_server.Pump();
            for (auto& c : m_clients) c->client.Pump();
            for (size_t i = 0; i <= m_clients.size(); ++i) {
                // There is no loudspeaker while voice is off or the machine has not joined yet.
                if (At(i).devices.speaker != nullptr) At(i).devices.speaker->Tick();
            }
            m_step();
            m_clockMs += 20;
        }
    }

private:
    // The client lives in the derived class, so it is destroyed before the session, peer and
    // devices in Machine that it was given.
    struct ClientMachine : Machine {
        ClientMachine(bool voice, TransportFactory transports) : Machine(voice), client(std::move(transports)) {
            client.Init(&session, true, &peer);
        }
        CYPlayClient client;
    };

    // Pushes a frame on every tick once there is a microphone: the tone on scheduled ticks, zeros
    // otherwise. The voice code thus has to find the speech itself, as with a real microphone that
    // never stops recording.
    void Record(Machine& machine) {
        if (machine.devices.mic == nullptr) return;
        const bool tone = std::find(machine.talk.begin(), machine.talk.end(), m_tick) != machine.talk.end();
        machine.devices.mic->Push(tone ? ToneFrame(machine.hz, m_tick) : std::vector<int16_t>(kFrameSamples, 0));
    }

    std::function<void()> m_step;
    // Declared before m_server, which holds pointers to this machine's session and peer, so that
    // the server goes first on destruction.
    Machine m_host;
    CYPlayServer m_server;
    std::vector<std::unique_ptr<ClientMachine>> m_clients;
    const char* m_address = "";
    size_t m_tick = 0;
    uint64_t m_clockMs = 1000;
};

class VoiceOnHub : public testing::Test {
protected:
    TransportFactory Hub() {
        return [this] { return hub.CreateEndpoint(); };
    }
    // Returns a party that has hosted and joined. It lives on the heap because its clock callback
    // points back at it. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    std::unique_ptr<VoiceParty> Party(bool voice = true) {
        auto party = std::make_unique<VoiceParty>(Hub(), [this] { hub.Step(); }, voice);
        EXPECT_TRUE(party->Host("hub"));
        EXPECT_TRUE(party->JoinAll());
        return party;
    }
    platform::net::MemoryHub hub{7};
};

TEST_F(VoiceOnHub, EachTalkerReachesExactlyItsTargets) {
    // H is machine index 0 while kEveryone is player id 0, so the table needs kAll as a separate
    // marker. It is turned into kEveryone below, and other entries into real ids.
    enum : size_t { H = 0, A = 1, B = 2, kAll = 99 };
    struct Case {
        const char* name;
        size_t talker;
        std::vector<size_t> targets;  // machine indices, or kAll for every player
        std::set<size_t> hearers;
    } cases[] = {
        {"a client to every player", A, {kAll}, {H, B}},
        {"a client to one player", A, {B}, {B}},
        {"a client to the host's player", A, {H}, {H}},
        {"a client to nobody", A, {}, {}},
        {"the host to every player", H, {kAll}, {A, B}},
        {"the host to one player", H, {B}, {B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new party for each case, so the loudspeakers' counts start from nothing.
        auto party = Party();
        std::vector<uint32_t> ids;
        for (size_t t : c.targets) ids.push_back(t == kAll ? kEveryone : party->Id(t));
        ASSERT_TRUE(party->Target(c.talker, ids));
        const uint64_t sentBefore = hub.GetSentCount();
        // The tone covers ticks 5 to 29 of the 80 run, which leaves 50 ticks for the hangover and
        // the listeners' buffers to empty.
        party->Talk(c.talker, party->Now() + 5, 25);
        party->Run(80);
        const uint32_t talker = party->Id(c.talker);
        for (size_t m : {H, A, B}) {
            if (c.hearers.count(m) != 0) {
                // Up to three of the 25 tone frames may fall below loud. The upper bound allows
                // the hangover and one extra frame. The talker is never among the hearers, so the
                // other branch also shows that nobody hears themselves.
                EXPECT_GE(party->Speaker(m).Loud(talker), 22u) << "machine " << m << " hears the tone";
                EXPECT_LE(party->Speaker(m).Played(talker), 25u + CVoiceActivity::kHangoverFrames + 1);
            } else {
                EXPECT_EQ(party->Speaker(m).PlayedByAnyone(), 0u) << "machine " << m << " hears nothing";
            }
        }
        if (c.hearers.empty()) { EXPECT_EQ(hub.GetSentCount(), sentBefore) << "no target: no voice traffic"; }
    }
}

TEST_F(VoiceOnHub, HostWritesTheRealTalkerIntoWhatItForwards) {
    auto party = Party();
    // A raw endpoint joins and sends voice claiming to be client A.
    auto raw = hub.CreateEndpoint();
    // The hub answers the search at once, without a step, so Poll finds the session straight away.
    // Its instance and port are then copied into the join request.
    raw->Search(kApplicationGuid, "hub", party->Server().GetPort());
    platform::net::NetEvent found;
    ASSERT_TRUE(raw->Poll(found));
    platform::net::JoinRequest request;
    request.application = kApplicationGuid;
    request.instance = found.session.instance;
    request.port = found.session.port;
    request.name = "Mallory";
    platform::net::JoinAnswer answer;
    ASSERT_EQ(raw->Join(request, answer), platform::net::JoinResult::Joined);
    // Gives the host time to list the newcomer; voice from a sender the session does not list is
    // not forwarded.
    party->Run(3);
    platform::voice::VoiceEncoder encoder;
    for (size_t i = 0; i < 12; ++i) {
        VoicePacket packet;
        packet.sequence = static_cast<uint16_t>(i);
        packet.flags = i == 11 ? kVoiceLastFrame : 0;
        packet.talker = i % 2 == 0 ? party->Id(1) : party->Id(0);  // A's id, then the host's
        packet.targets = {kEveryone};
        // Coded is first sized as room for the encoder, then cut to the length that Encode
        // returned.
        packet.coded.resize(platform::voice::kCodedLimit);
        packet.coded.resize(encoder.Encode(ToneFrame(440.0, i).data(), packet.coded.data(), packet.coded.size()));
        const std::vector<uint8_t> bytes = EncodeVoicePacket(packet);
        raw->Send(0, bytes.data(), bytes.size(), platform::net::Channel::Voice);
        party->Run(1);
    }
    party->Run(20);
    // The sound must be filed under the raw endpoint's own id. As the total equals that talker's
    // count, nothing was filed under either of the ids it claimed.
    for (size_t m : {0u, 1u, 2u}) {
        EXPECT_GE(party->Speaker(m).Loud(answer.own), 10u) << m;
        EXPECT_EQ(party->Speaker(m).PlayedByAnyone(), party->Speaker(m).Played(answer.own)) << m << ": no one else spoke";
    }
}

TEST_F(VoiceOnHub, LossLeavesBoundedGapsOnly) {
    // The party joins before the faults are switched on, so the loss falls on voice alone.
    auto party = Party();
    // 20 % of packets lost on each leg: talker to host and host to listener.
    hub.SetFaults({20, 0, 0, 0});
    const size_t start = party->Now() + 5;
    party->Talk(1, start, 100);
    party->Run(160);
    // The host's player hears A over one leg, so about 80 of 100 frames arrive. Client B is behind
    // two legs, and 0.8 x 0.8 leaves about 64. The 90 frames demanded below can thus only be
    // reached if the listener fills in missing ones.
    for (size_t m : {0u, 2u}) {
        const auto& track = party->Speaker(m).tracks.at(party->Id(1));
        ASSERT_FALSE(track.level.empty());
        // The longest run of device frames without sound from the talker, once it was heard.
        size_t longest = 0;
        // Keys are device frames, so 10, 11, 14 give a gap of 14 - 11 - 1 = 2. The loop starts at
        // the second entry, which is why an empty track is ruled out first.
        for (auto it = std::next(track.level.begin()); it != track.level.end(); ++it) {
            longest = std::max(longest, it->first - std::prev(it)->first - 1);
        }
        const size_t played = track.level.size();
        const size_t loud = party->Speaker(m).Loud(party->Id(1));
        EXPECT_LE(longest, 2 * CVoiceJitterBuffer::kDepth) << m << ": frames of silence in a row";
        EXPECT_GE(played, 90u) << m;
        // The talk, its hangover and the frames made up at the end are the most that may play.
        EXPECT_LE(played, 100u + CVoiceActivity::kHangoverFrames + CVoiceJitterBuffer::kConcealLimit) << m;
        EXPECT_GE(loud, 75u) << m;
    }
}

TEST_F(VoiceOnHub, HalfDuplexOneSpeakerHoldsTheLine) {
    auto party = Party();
    // Relative to t, A talks on ticks 10 to 49. B's first stretch (20 to 39) and the host's (25 to
    // 34) lie wholly inside that, so none of their frames should go out. B's second stretch (100
    // to 129) starts long after the line is free.
    const size_t t = party->Now();
    party->Talk(1, t + 10, 40);   // A
    party->Talk(2, t + 20, 20);   // B, while it hears A
    party->Talk(0, t + 25, 10);   // the host, while it hears A
    party->Talk(2, t + 100, 30);  // B again, once A is over
    party->Run(180);
    const uint32_t a = party->Id(1), b = party->Id(2), h = party->Id(0);
    EXPECT_GE(party->Speaker(0).Loud(a), 35u);
    EXPECT_GE(party->Speaker(2).Loud(a), 35u);
    EXPECT_EQ(party->Speaker(1).Played(h), 0u) << "the host said nothing while hearing A";
    EXPECT_EQ(party->Speaker(2).Played(h), 0u);
    for (size_t m : {0u, 1u}) {
        const auto& track = party->Speaker(m).tracks.at(b);
        // B's track must begin with its second stretch. One frame let through from the first would
        // give a much earlier first key.
        EXPECT_GE(track.level.begin()->first, t + 100) << m << ": B's first words, said over A, were never sent";
        EXPECT_GE(party->Speaker(m).Loud(b), 25u) << m;
    }
}

TEST_F(VoiceOnHub, VoiceOffMakesNoVoiceTraffic) {
    auto party = Party(false);
    for (size_t m : {0u, 1u, 2u}) EXPECT_EQ(party->At(m).devices.made, 0) << m << ": no device opened";
    const uint32_t everyone = kEveryone;
    EXPECT_FALSE(party->Target(1, {everyone}));
    EXPECT_FALSE(party->Target(0, {everyone}));
    const uint64_t sentBefore = hub.GetSentCount();
    party->Run(50);
    EXPECT_EQ(hub.GetSentCount(), sentBefore);
    // Voice sent anyway by a peer goes nowhere: neither forwarded nor handed to the game.
    auto raw = hub.CreateEndpoint();
    raw->Search(kApplicationGuid, "hub", party->Server().GetPort());
    platform::net::NetEvent found;
    ASSERT_TRUE(raw->Poll(found));
    platform::net::JoinRequest request{kApplicationGuid, found.session.instance, "", found.session.port, "Mallory", ""};
    platform::net::JoinAnswer answer;
    ASSERT_EQ(raw->Join(request, answer), platform::net::JoinResult::Joined);
    party->Run(3);
    // Counted after the join has settled, so its messages are not mistaken for the voice packet.
    const int handled = party->At(0).peer.received;
    VoicePacket packet;
    packet.targets = {kEveryone};
    // The packet is well formed and only its sound is made up, so it is voice being off that stops
    // it and not a refusal to decode it.
    packet.coded = {1, 2, 3};
    const std::vector<uint8_t> bytes = EncodeVoicePacket(packet);
    const uint64_t before = hub.GetSentCount();
    raw->Send(0, bytes.data(), bytes.size(), platform::net::Channel::Voice);
    party->Run(5);
    EXPECT_EQ(hub.GetSentCount(), before + 1) << "only the peer's own packet";
    EXPECT_EQ(party->At(0).peer.received, handled);
}

TEST_F(VoiceOnHub, VoiceFailureFailsTheJoinOrTheHosting) {
    {
        // A client without a working microphone does not join; it can join once it has one.
        VoiceParty party(Hub(), [this] { hub.Step(); }, true, 1);
        ASSERT_TRUE(party.Host("hub"));
        // Set before Join, since the devices are opened while joining. The failure comes after the
        // host was reached, so the client has to leave again, and the host's player list must
        // shrink back to its own player.
        party.At(1).devices.micWorks = false;
        EXPECT_FALSE(party.Join(1));
        EXPECT_FALSE(party.Client(1).IsJoined());
        EXPECT_STREQ(party.Client(1).GetLastJoinText(), DXPVOICE_ErrorText(kVoiceRecordFailed));
        party.Run(5);
        EXPECT_EQ(party.At(0).session.GetPlayerList()->count, 1) << "the host saw the player leave again";
        party.At(1).devices.micWorks = true;
        EXPECT_TRUE(party.Join(1));
        EXPECT_STREQ(party.Client(1).GetLastJoinText(), JoinResultText(platform::net::JoinResult::Joined));
    }
    {
        VoiceParty party(Hub(), [this] { hub.Step(); }, true, 1);
        ASSERT_TRUE(party.Host("hub"));
        party.At(1).devices.speakerWorks = false;
        EXPECT_FALSE(party.Join(1));
        EXPECT_STREQ(party.Client(1).GetLastJoinText(), DXPVOICE_ErrorText(kVoicePlaybackFailed));
    }
    {
        // A host that plays needs its own voice; one that only hosts does not.
        VoiceParty plays(Hub(), [this] { hub.Step(); }, true, 0);
        // The host opens its devices in CreateSession, so the fault must be set before Host. No
        // clients are needed, as hosting itself fails.
        plays.At(0).devices.micWorks = false;
        EXPECT_FALSE(plays.Host("hub"));
        EXPECT_FALSE(plays.Server().IsHosting());
        EXPECT_EQ(plays.Server().GetLastVoiceResult(), kVoiceRecordFailed);
        VoiceParty serves(Hub(), [this] { hub.Step(); }, true, 1);
        // The same broken microphone does not matter here: a host without a player opens no
        // device, yet a client can still join with voice on.
        serves.At(0).devices.micWorks = false;
        EXPECT_TRUE(serves.Host("hub", false));
        EXPECT_EQ(serves.At(0).devices.made, 0);
        EXPECT_TRUE(serves.Join(1));
    }
}

TEST(VoiceOnEnet, TargetsOverLoopback) {
    platform::net::EnetOptions options;
    options.bindAddress = "127.0.0.1";
    // Loopback packets need real time to arrive, so the step sleeps 5 ms while the simulated clock
    // moves 20 ms.
    VoiceParty party([options] { return std::make_unique<platform::net::EnetTransport>(options); },
                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
    ASSERT_TRUE(party.Host("127.0.0.1"));
    ASSERT_TRUE(party.JoinAll());
    const uint32_t h = party.Id(0), a = party.Id(1), b = party.Id(2);
    // Runs until the listeners' loudspeakers stop getting frames (bounded).
    auto talk = [&](size_t frames) {
        party.Talk(1, party.Now() + 2, frames);
        // No count equals this, so the first round cannot be taken for silence.
        size_t last = SIZE_MAX;
        for (int i = 0; i < 100; ++i) {
            party.Run(10);
            const size_t now = party.Speaker(0).PlayedByAnyone() + party.Speaker(2).PlayedByAnyone();
            // A quiet round alone is not enough, since nothing is heard before the talk arrives,
            // or at all when there is no target. With 25 frames the last tone is on tick 26 from
            // the start, so the earliest stop is after 50 ticks. The loop ends after 1000 at the
            // latest.
            if (now == last && party.Now() > party.At(1).talk.back() + 20) break;
            last = now;
        }
    };
    // No target has been chosen yet, and a client that has just joined talks to every player.
    talk(25);
    EXPECT_GE(party.Speaker(0).Loud(a), 20u);
    EXPECT_GE(party.Speaker(2).Loud(a), 20u);
    const size_t hostHeard = party.Speaker(0).Played(a);
    ASSERT_TRUE(party.Target(1, {b}));
    talk(25);
    EXPECT_EQ(party.Speaker(0).Played(a), hostHeard) << "only B is talked to";
    // Counts add up over the talks: at least 20 loud frames from the first and 20 from this one.
    EXPECT_GE(party.Speaker(2).Loud(a), 40u);
    const size_t bHeard = party.Speaker(2).Played(a);
    ASSERT_TRUE(party.Target(1, {}));
    talk(25);
    EXPECT_EQ(party.Speaker(0).Played(a), hostHeard);
    EXPECT_EQ(party.Speaker(2).Played(a), bHeard);
    EXPECT_EQ(party.Speaker(1).PlayedByAnyone(), 0u);
    EXPECT_NE(h, 0u);
}

}  // namespace

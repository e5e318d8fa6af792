// The session layer under the heaviest input the game makes: events per second through the
// network transport's inbox, and the host's cost per frame when seven remote players each send
// an input every frame and every input is relayed to the six others (2,520 relays a second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "game/net/EngineMessages.h"
#include "game/net/HostSettings.h"
#include "game/net/NetPeer.h"
#include "game/net/YPlayClient.h"
#include "game/net/YPlayServer.h"
#include "game/net/YPlaySession.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/MemoryHub.h"

namespace {

using namespace platform::net;

const Guid kBenchApp = {{0x42, 0x4e}};
constexpr size_t kInputSize = 20;  // an input message: id, length, 16-byte record

// Packets of input size from one client to the host over UDP on 127.0.0.1, polled from the
// host's inbox as they arrive.
void BM_EnetInboxEvents(benchmark::State& state) {
    EnetOptions options;
    options.bindAddress = "127.0.0.1";
    options.packetsPerSecond = 1u << 30;
    EnetTransport host(options), client(options);
    HostOptions settings;
    settings.application = kBenchApp;
    settings.port = 0;
    settings.maxPlayers = 4;
    PlayerId hostId = 0;
    if (!host.Host(settings, hostId)) {
        state.SkipWithError("no host");
        return;
    }
    client.Search(kBenchApp, "127.0.0.1", host.GetPort());
    NetEvent event;
    SessionFound found;
    for (int i = 0; i < 1000 && found.port == 0; ++i) {
        while (client.Poll(event)) found = event.session;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    JoinAnswer answer;
    if (client.Join({kBenchApp, found.instance, found.address, found.port, "bench", ""}, answer) != JoinResult::Joined) {
        state.SkipWithError("no join");
        return;
    }
    const uint8_t input[kInputSize] = {0xB8, 0x0B, 16, 0};
    constexpr int kBatch = 256;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) client.Send(0, input, sizeof input, Channel::Reliable);
        int received = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (received < kBatch && std::chrono::steady_clock::now() < deadline) {
            if (host.Poll(event)) {
                received += event.kind == NetEvent::Kind::Received;
            } else {
                std::this_thread::yield();
            }
        }
        if (received < kBatch) {
            state.SkipWithError("packets lost");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_EnetInboxEvents)->Unit(benchmark::kMillisecond)->UseRealTime();

// Relays every game message to every other player, as the host does with input.
class RelayPeer : public CNetPeer {
public:
    RelayPeer(CYPlaySession& session, CYPlayServer& server) : m_session(session), m_server(server) {}
    bool OnMessage(uint32_t type, const void* message) override {
        if (type != kNetMsgReceive) return true;
        const auto* m = static_cast<const NetReceiveMessage*>(message);
        if (EngineTypeOf(m->data, m->size)) return true;
        for (SessionPlayer* p = m_session.GetPlayerList()->first; p != nullptr; p = p->next) {
            if (p->id != m->sender && p != m_session.GetPlayerList()->local) m_server.Send(p->id, m->data, m->size);
        }
        return true;
    }

private:
    CYPlaySession& m_session;
    CYPlayServer& m_server;
};

class QuietPeer : public CNetPeer {
public:
    bool OnMessage(uint32_t, const void*) override { return true; }
};

struct Remote {
    std::recursive_mutex lock;
    CYPlaySession session;
    QuietPeer peer;
    std::unique_ptr<CYPlayClient> client;
};

// One frame at the host: the seven inputs arrive, the pump runs them and relays 42 messages.
void BM_HostPumpPerFrame(benchmark::State& state) {
    MemoryHub hub;
    const TransportFactory endpoints = [&hub] { return hub.CreateEndpoint(); };
    std::recursive_mutex lock;
    CYPlaySession session;
    session.Init(lock);
    CYPlayServer server(endpoints);
    RelayPeer relay(session, server);
    server.Init(&session, &relay);
    HostSettings settings;
    settings.maxPlayers = 8;
    server.CreateSession(&settings);
    std::vector<std::unique_ptr<Remote>> remotes;
    for (int i = 0; i < 7; ++i) {
        auto remote = std::make_unique<Remote>();
        remote->session.Init(remote->lock);
        remote->client = std::make_unique<CYPlayClient>(endpoints);
        remote->client->Init(&remote->session, true, &remote->peer);
        remote->client->EnumSession("hub", server.GetPort());
        remote->client->Pump();
        remote->client->JoinSession(0, "remote");
        remotes.push_back(std::move(remote));
    }
    for (int i = 0; i < 10; ++i) {
        hub.Step();
        server.Pump();
        for (auto& remote : remotes) remote->client->Pump();
    }
    const uint8_t input[kInputSize] = {0xB8, 0x0B, 16, 0};
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& remote : remotes) remote->client->Send(input, sizeof input);
        hub.Step();
        state.ResumeTiming();
        server.Pump();
        state.PauseTiming();
        hub.Step();
        for (auto& remote : remotes) remote->client->Pump();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 7);
}
BENCHMARK(BM_HostPumpPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

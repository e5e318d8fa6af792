// The lobby through the network game manager on the in-memory network: a host that plays and
// seven clients, every client sending a chat line and a ready change each frame. Measures one
// frame of every machine's update (the host routes each line to all eight players and relays
// each ready flag to all), the menus reduced to counting what they are told.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/menus/MenuFrontEnd.h"
#include "game/net/HostSettings.h"
#include "game/net/NetGame.h"
#include "game/net/NetMenuLink.h"
#include "game/net/SessionAppData.h"
#include "platform/net/MemoryHub.h"

namespace {

class CountingMenus : public CNetMenuLink {
public:
    bool OnPlayerEnter(SessionPlayer*) override { return Count(); }
    bool OnPlayerLeave(SessionPlayer*) override { return Count(); }
    bool OnJoinSquad(SessionPlayer*, int32_t, int32_t) override { return Count(); }
    bool OnLeaveSquad(int32_t, int32_t) override { return Count(); }
    bool OnNetEvent2(int32_t, const char*) override { return Count(); }
    bool OnNetEvent3(SessionPlayer*, const void*, const void*) override { return Count(); }
    bool OnStatus(SessionPlayer*, int32_t) override { return Count(); }
    bool OnReady(SessionPlayer*, uint8_t) override { return Count(); }
    bool OnMissionStart() override { return Count(); }
    bool OnServerClosed() override { return Count(); }
    bool OnSessionListChanged() override { return Count(); }
    bool OnChat(const ChatEntry*) override { return Count(); }
    int32_t GetScreenId() const override { return CMenuFrontEnd::kLobby; }
    CPlayerData* GetPlayerData(int) const override { return nullptr; }
    SessionSettings GetSessionSettings() const override { return SessionSettings{2, 0, 0, 1}; }
    void SetSessionSettings(const SessionSettings&) override {}
    bool Count() {
        ++calls;
        return true;
    }
    int64_t calls = 0;
};

struct Machine {
    Machine(platform::net::MemoryHub& hub, int32_t role) : net([&hub] { return hub.CreateEndpoint(); }) {
        net.OpenSession();
        net.AttachMenu(&menus);
        net.SetRole(role);
    }
    CountingMenus menus;
    CNetGame net;
};

void BM_LobbyFrameWithSevenClients(benchmark::State& state) {
    platform::net::MemoryHub hub;
    Machine host(hub, kNetRoleHostAndPlayer);
    HostSettings settings;
    std::strcpy(settings.hostName, "host");
    settings.maxPlayers = 8;
    SessionAppData data;
    data.mode = 2;
    const std::vector<uint8_t> appData = EncodeSessionAppData(data);
    settings.appData = appData.data();
    settings.appDataSize = static_cast<uint32_t>(appData.size());
    if (!host.net.HostSession(&settings)) {
        state.SkipWithError("no host");
        return;
    }
    std::vector<std::unique_ptr<Machine>> clients;
    for (int i = 0; i < 7; ++i) {
        clients.push_back(std::make_unique<Machine>(hub, kNetRoleClient));
        clients.back()->net.EnumSessions(nullptr);
        clients.back()->net.Update(0);
        if (!clients.back()->net.JoinSession(0, "player")) {
            state.SkipWithError("no join");
            return;
        }
    }
    const auto frame = [&] {
        hub.Step();
        host.net.Update(0);
        for (auto& c : clients) c->net.Update(0);
    };
    hub.Flush();
    frame();
    uint8_t ready = 0;
    for (auto _ : state) {
        ready ^= 1;
        for (auto& c : clients) {
            c->net.SendChat(0, 0, "a line of chat of a usual length");
            c->net.SetReady(ready);
        }
        frame();  // the requests reach the host, which routes and relays them
        frame();  // the lines and flags reach every client
    }
    state.SetItemsProcessed(state.iterations() * 7);
    state.counters["menu calls"] = static_cast<double>(host.menus.calls);
}
BENCHMARK(BM_LobbyFrameWithSevenClients)->Unit(benchmark::kMicrosecond);

}  // namespace

// net_soak --seconds N [--seed S] [--max-growth B]: one host and seven clients, each on a
// thread of its own with the real network game manager over UDP on 127.0.0.1, play lobby rounds
// back to back for N seconds. Clients join and leave at random, take free slots, get ready,
// chat; the host starts the mission once everyone is seated and ready, and after a short
// mission everyone stands up again. Reports rounds, joins, leaves and the live heap per round;
// every finding (a roster that is not a one-to-one map, a refused honest message, an honest
// player dropped, a lobby that stops starting, heap growth per round over the bound) is
// printed and makes the exit status 1. Crashes and sanitizer reports end the process.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "LobbyMachine.h"
#include "game/net/NetClient.h"
#include "game/net/NetServer.h"
#include "game/net/SessionPlayer.h"
#include "game/net/YPlaySession.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SOAK_ASAN 1
#endif
#ifdef SOAK_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace {

constexpr int kClients = 7;
constexpr int32_t kStallMs = 20000;

// Bytes the heap holds for the program (not what the allocator keeps aside).
size_t LiveHeapBytes() {
#ifdef SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

struct Soak {
    std::atomic<bool> stop{false};
    std::atomic<uint16_t> port{0};
    std::atomic<uint64_t> joins{0}, leaves{0}, chats{0};
    std::mutex lock;
    std::vector<std::string> findings;
    std::vector<size_t> heapAtRound;
    std::map<std::string, std::string> views;  // each client's last view of the lobby
    uint64_t findingCount = 0;

    void Finding(const std::string& what) {
        std::lock_guard<std::mutex> guard(lock);
        if (++findingCount <= 40) {
            findings.push_back(what);
            std::fprintf(stderr, "soak finding: %s\n", what.c_str());
        }
    }
};

// Where the machine's own player sits, or -1.
int32_t OwnSlot(const LobbyMachine& m) {
    const SessionPlayer* own = m.net.GetSession()->GetPlayerList()->local;
    for (int32_t i = 0; own != nullptr && i < CLobbyRoster::kSquads * CLobbyRoster::kSlots; ++i)
        if (m.menus.roster.GetSlotPlayerId(i / CLobbyRoster::kSlots, i % CLobbyRoster::kSlots) == own) return i;
    return -1;
}

// Checks what every machine checks each frame.
void CheckMachine(Soak& soak, const LobbyMachine& m, const std::string& who) {
    const std::string fault = RosterFault(m);
    if (!fault.empty()) soak.Finding(who + ": roster: " + fault);
}

class Host {
public:
    Host(Soak& soak, uint32_t seed) : m_soak(soak), m_random(seed) {}

    void Run() {
        LobbyMachine host(kNetRoleHostAndPlayer);
        if (!HostLobby(host, "Host", kClients + 1, 2)) {
            m_soak.Finding("the host could not host");
            m_soak.stop = true;
            return;
        }
        host.net.SetMemberMode(CLobbyRoster::kLobby);
        host.net.JoinSquad(0, 0);
        host.net.SetReady(1);
        m_soak.port = HostPort(host);
        int64_t lastStart = NowMs(), battleEnd = 0;
        while (!m_soak.stop) {
            host.net.Update(0);
            CheckMachine(m_soak, host, "host");
            CheckRefusals(host);
            const int64_t now = NowMs();
            if (battleEnd != 0) {
                if (now >= battleEnd) {
                    battleEnd = 0;
                    host.net.SetReady(0);
                    host.net.SetReady(1);
                }
            } else if (SeatedClients(host) > 0 && host.menus.roster.IsAllReady(2)) {
                host.net.StartMission();
                lastStart = now;
                battleEnd = now + 100 + m_random() % 300;
                std::lock_guard<std::mutex> guard(m_soak.lock);
                m_soak.heapAtRound.push_back(LiveHeapBytes());
            } else if (now - lastStart > kStallMs) {
                std::string views;
                {
                    std::lock_guard<std::mutex> guard(m_soak.lock);
                    for (const auto& [name, view] : m_soak.views) views += "; " + name + " sees " + view;
                }
                m_soak.Finding("no round started for " + std::to_string(kStallMs / 1000) + " s: " + host.menus.Slots() + views);
                lastStart = now;
            }
            SleepMs(2);
        }
    }

private:
    static int32_t SeatedClients(const LobbyMachine& host) {
        int32_t count = 0;
        for (int32_t squad = 0; squad < CLobbyRoster::kSquads; ++squad)
            for (int32_t slot = 0; slot < CLobbyRoster::kSlots; ++slot) {
                const SessionPlayer* p = host.menus.roster.GetSlotPlayerId(squad, slot);
                if (p != nullptr && p != host.net.GetSession()->GetPlayerList()->local) ++count;
            }
        return count;
    }

    void CheckRefusals(LobbyMachine& host) {
        CYPlaySession& session = *host.net.GetSession();
        SessionGuard guard(session);
        for (const SessionPlayer* p = session.GetPlayerList()->first; p != nullptr; p = p->next) {
            const int32_t refused = host.net.GetServer()->GetRefusedCount(p->id);
            if (refused > m_reported[p->id]) {
                m_soak.Finding("the host refused " + std::to_string(refused) + " messages of honest " + p->name);
                m_reported[p->id] = refused;
            }
        }
    }

    Soak& m_soak;
    std::mt19937 m_random;
    std::map<uint32_t, int32_t> m_reported;
};

class Client {
public:
    Client(Soak& soak, int index, uint32_t seed)
        : m_soak(soak), m_name("Bot" + std::to_string(index)), m_random(seed) {}

    void Run() {
        LobbyMachine m(kNetRoleClient);
        m_machine = &m;
        while (!m_soak.stop) {
            Tick();
            SleepMs(2);
        }
        if (m_inSession) m.net.SetRole(kNetRoleClient);
    }

private:
    bool Chance(uint32_t percent) { return m_random() % 1000 < percent * 10; }

    void Tick() {
        LobbyMachine& m = *m_machine;
        m.net.Update(0);
        if (m.menus.serverClosed != m_closedSeen) {
            m_closedSeen = m.menus.serverClosed;
            if (m_inSession) m_soak.Finding(m_name + " was dropped from the session");
            m_inSession = false;
        }
        if (!m_inSession) {
            if (Chance(2)) Join();
            return;
        }
        CheckMachine(m_soak, m, m_name);
        if (m_random() % 64 == 0) {
            std::lock_guard<std::mutex> guard(m_soak.lock);
            m_soak.views[m_name] = m.menus.Slots() + (m_battleEnd != 0 ? " (in battle)" : "");
        }
        if (m.net.GetClient()->GetRefusedCount() > m_refusedSeen) {
            m_refusedSeen = m.net.GetClient()->GetRefusedCount();
            m_soak.Finding(m_name + " refused " + std::to_string(m_refusedSeen) + " messages of the honest host");
        }
        const int64_t now = NowMs();
        if (m.menus.missionStarts != m_startsSeen) {
            m_startsSeen = m.menus.missionStarts;
            m_battleEnd = now + 50 + m_random() % 300;
            m.net.SetMemberMode(CLobbyRoster::kBriefing);
        }
        if (m_battleEnd != 0) {
            if (now < m_battleEnd) return;
            m_battleEnd = 0;
            m.net.SetMemberMode(CLobbyRoster::kLobby);
            m.net.SetReady(0);
            const int32_t own = OwnSlot(m);
            if (own >= 0 && Chance(50)) m.net.LeaveSquad(own / CLobbyRoster::kSlots, own % CLobbyRoster::kSlots);
            if (Chance(12)) Leave();
            return;
        }
        if (now < m_nextAction) return;
        m_nextAction = now + 20 + m_random() % 60;
        if (Chance(3)) {
            m.net.SendChat(0, 0, ("chat from " + m_name).c_str());
            ++m_soak.chats;
        }
        const int32_t own = OwnSlot(m);
        if (own < 0) {
            const int32_t slot = FreeSlot(m);
            if (slot >= 0) m.net.JoinSquad(slot / CLobbyRoster::kSlots, slot % CLobbyRoster::kSlots);
        } else if (!m.menus.roster.GetSlotReady(own / CLobbyRoster::kSlots, own % CLobbyRoster::kSlots)) {
            m.net.SetReady(1);
        }
    }

    int32_t FreeSlot(LobbyMachine& m) {
        std::vector<int32_t> free;
        for (int32_t i = 0; i < CLobbyRoster::kSquads * CLobbyRoster::kSlots; ++i)
            if (!m.menus.roster.GetSlotPlayerId(i / CLobbyRoster::kSlots, i % CLobbyRoster::kSlots)) free.push_back(i);
        return free.empty() ? -1 : free[m_random() % free.size()];
    }

    void Join() {
        const uint16_t port = m_soak.port;
        LobbyMachine& m = *m_machine;
        if (port == 0 || !JoinLobby(m, port, m_name.c_str())) return;
        m_inSession = true;
        m_refusedSeen = m.net.GetClient()->GetRefusedCount();
        m_startsSeen = m.menus.missionStarts;
        m_battleEnd = 0;
        m.net.SetMemberMode(CLobbyRoster::kLobby);
        ++m_soak.joins;
    }

    void Leave() {
        m_machine->net.SetRole(kNetRoleClient);
        m_machine->menus.roster.ClearNames();
        m_inSession = false;
        ++m_soak.leaves;
    }

    Soak& m_soak;
    std::string m_name;
    std::mt19937 m_random;
    LobbyMachine* m_machine = nullptr;
    bool m_inSession = false;
    int32_t m_closedSeen = 0, m_refusedSeen = 0, m_startsSeen = 0;
    int64_t m_battleEnd = 0, m_nextAction = 0;
};

// Heap growth per round: the slope of the live heap over the second half of the rounds (the
// first fills the bounded lists: the session's chat, the lobby logs).
double GrowthPerRound(const std::vector<size_t>& heap) {
    if (heap.size() < 8) return 0;
    const size_t first = heap.size() / 2;
    const size_t n = heap.size() - first;
    double meanX = 0, meanY = 0;
    for (size_t i = 0; i < n; ++i) {
        meanX += static_cast<double>(i);
        meanY += static_cast<double>(heap[first + i]);
    }
    meanX /= static_cast<double>(n);
    meanY /= static_cast<double>(n);
    double sxy = 0, sxx = 0;
    for (size_t i = 0; i < n; ++i) {
        const double dx = static_cast<double>(i) - meanX;
        sxy += dx * (static_cast<double>(heap[first + i]) - meanY);
        sxx += dx * dx;
    }
    return sxx > 0 ? sxy / sxx : 0;
}

}  // namespace

int main(int argc, char** argv) {
    int32_t seconds = 60;
    uint32_t seed = 1;
    double maxGrowth = 2048;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--seconds") seconds = std::atoi(argv[i + 1]);
        else if (flag == "--seed") seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (flag == "--max-growth") maxGrowth = std::atof(argv[i + 1]);
        else {
            std::fprintf(stderr, "usage: net_soak --seconds N [--seed S] [--max-growth BYTES_PER_ROUND]\n");
            return 2;
        }
    }
    Soak soak;
    Host host(soak, seed);
    std::thread hostThread([&] { host.Run(); });
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) clients.push_back(std::make_unique<Client>(soak, i + 1, seed * 100 + i));
    for (auto& c : clients) threads.emplace_back([&c] { c->Run(); });
    const int64_t end = NowMs() + int64_t{seconds} * 1000;
    while (!soak.stop && NowMs() < end) SleepMs(50);
    soak.stop = true;
    for (std::thread& t : threads) t.join();
    hostThread.join();

    const size_t rounds = soak.heapAtRound.size();
    const double growth = GrowthPerRound(soak.heapAtRound);
    if (rounds == 0) soak.Finding("no round was played");
    if (growth > maxGrowth) soak.Finding("the live heap grows " + std::to_string(static_cast<long>(growth)) + " bytes a round");
    std::printf("soak: %d s, %zu rounds, %llu joins, %llu leaves, %llu chat lines\n", seconds, rounds,
                static_cast<unsigned long long>(soak.joins), static_cast<unsigned long long>(soak.leaves),
                static_cast<unsigned long long>(soak.chats));
    if (rounds > 0) {
        std::printf("soak: live heap %zu bytes at the first round, %zu at the last; %.0f bytes a round over the "
                    "second half of the rounds (bound %.0f)\n",
                    soak.heapAtRound.front(), soak.heapAtRound.back(), growth, maxGrowth);
    }
    std::printf("soak: %llu findings\n", static_cast<unsigned long long>(soak.findingCount));
    return soak.findingCount == 0 ? 0 : 1;
}

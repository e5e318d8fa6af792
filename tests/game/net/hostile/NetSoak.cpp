// net_soak --seconds N [--seed S] [--max-growth B] [--max-cycle-growth C] [--lobby-seconds L]
// [--battle-steps T]: one host and seven clients play lobby rounds and network battles back to
// back for N seconds.
// Lobby rounds: each machine on a thread of its own with the real network game manager over
// UDP on 127.0.0.1, in a session of L seconds (the first one until it has played 200 rounds, in
// a quarter of N, or on a slow machine until it has 100 in up to three quarters of N, for the
// heap per round). Clients join and leave at random, take free
// slots, get ready, chat; the host starts the mission once everyone is seated and ready, and
// after a short mission everyone stands up again.
// Battles: a host that plays and 1 to 7 clients gather over UDP, sit in a network mission's
// squads and play T steps with scripted input, the host's side taking hits; clients leave at
// random mid-battle.
// Reports rounds, battles, joins, leaves and the live heap per round and after each
// lobby-and-battle cycle; every finding (a roster that is not a one-to-one map, a refused
// honest message, an honest player dropped, a lobby that stops starting, a unit beyond the
// correction bounds after a correction, a durability the host never sent or a client's
// durability that changed in a frame that brought it none, a machine whose
// battle falls behind the host's, heap growth over the bounds) is printed and makes the exit
// status 1. Crashes and sanitizer reports end the process.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "apps/common/ReportOutput.h"
#include "BattleTracking.h"
#include "LobbyMachine.h"
#include "apps/battlerun/InputScript.h"
#include "apps/battlerun/NetBattleRig.h"
#include "apps/common/ToolInputs.h"
#include "apps/common/ShownText.h"
#include "apps/common/ToolOptions.h"
#include "engine/core/MathTable.h"
#include "game/battle/BattleWorld.h"
#include "game/net/NetClient.h"
#include "game/net/NetServer.h"
#include "game/net/SessionPlayer.h"
#include "game/net/YPlayClient.h"
#include "game/net/YPlaySession.h"
#include "game/shell/Config.h"
#include "game/units/Unit.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/NullBackend.h"
#include "platform/net/EnetTransport.h"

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
// Lobby rounds after which the live heap of a session has levelled (about 80: its players have
// come and gone often enough), so that over the second half of a session so long it grows no
// more. A session of --lobby-seconds plays far fewer (about 25 in 10 s): the soak's first
// session plays twice as many in a quarter of its time, or on a slow machine plays on until it
// has this many, up to three quarters of its time. (Every session is also checked
// by the heap after its cycle.)
constexpr size_t kLongSession = 100;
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
    // What the machines' lobby logs hold: they keep every line up to their bytes, so the heap
    // per round is measured without them.
    std::atomic<int64_t> chatLogBytes{0};
    std::mutex lock;
    std::vector<std::string> findings;
    std::vector<size_t> heapAtRound;  // of the current lobby session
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

// Tells the soak what the machine's lobby log holds now; `published` is what it was told last.
void PublishChatLog(Soak& soak, const LobbyMachine& m, int64_t& published) {
    const int64_t held = int64_t(m.menus.roster.GetChatLogBytes());
    soak.chatLogBytes += held - published;
    published = held;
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
            PublishChatLog(m_soak, host, m_chatLogBytes);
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
                m_soak.heapAtRound.push_back(LiveHeapBytes() - size_t(m_soak.chatLogBytes.load()));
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
        m_soak.chatLogBytes -= m_chatLogBytes;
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
    int64_t m_chatLogBytes = 0;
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
            PublishChatLog(m_soak, m, m_chatLogBytes);
            SleepMs(2);
        }
        m_soak.chatLogBytes -= m_chatLogBytes;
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
        // A click every 100-200 ms: as fast as a person clicks, within the host's lobby rate.
        m_nextAction = now + 100 + m_random() % 100;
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
    int64_t m_chatLogBytes = 0;
    bool m_inSession = false;
    int32_t m_closedSeen = 0, m_refusedSeen = 0, m_startsSeen = 0;
    int64_t m_battleEnd = 0, m_nextAction = 0;
};

// The machines' scripted input: walking, turning and firing in turns.
constexpr const char* kBattleScripts[] = {
    "0-239 forward\n240-419 forward turn=3 fire\n420-3599 forward fire turn=-1\n",
    "0-179 forward\n180-299 fire turn=-4\n300-3599 forward fire turn=2\n",
    "0-3599 forward turn=1\n",
    "0-99 turn=-2\n100-3599 forward fire\n",
};

// One network battle over UDP on 127.0.0.1: a host that plays and 1 to 7 clients on a network
// mission, `steps` steps of scripted input, some clients leaving on the way.
class BattleRound {
public:
    // The battle stops early at deadline (NowMs).
    BattleRound(Soak& soak, std::mt19937& random, int32_t steps, int64_t deadline)
        : m_soak(soak), m_random(random), m_steps(steps), m_deadline(deadline) {}

    void Play() {
        const int32_t players = 2 + int32_t(m_random() % 7);
        const int32_t mission = players > 4 ? 2 + int32_t(m_random() % 2) : int32_t(m_random() % 4);
        m_rig = std::make_unique<CNetBattleRig>(
            [this] {
                m_traffic.push_back(std::make_unique<Traffic>());
                m_traffic.back()->frame = &m_frame;
                return std::make_unique<Tap>(std::make_unique<platform::net::EnetTransport>(), m_traffic.back().get());
            },
            EnetCarry(), "127.0.0.1");
        const std::string round = "battle of " + std::to_string(players) + " in mission " + std::to_string(mission);
        if (!m_rig->Gather(players, mission) || !SetScripts() || !m_rig->Start()) {
            m_soak.Finding(round + ": " + m_rig->GetError());
            return;
        }
        // The host's own client peer has a transport too, which carries nothing.
        if (m_traffic.size() != size_t(players) + 1) {
            m_soak.Finding(round + ": " + std::to_string(m_traffic.size()) + " transports");
            return;
        }
        CorrectionCheck check(*m_rig, [this](size_t m) -> const Traffic& { return *m_traffic[m == 0 ? 0 : m + 1]; });
        std::map<int32_t, size_t> leaves;  // step: client
        for (int32_t client = 1; client < players; ++client)
            if (m_random() % 4 == 0) leaves[m_steps / 4 + int32_t(m_random() % uint32_t(m_steps / 2))] = size_t(client);
        int32_t step = 0;
        for (; step < m_steps && NowMs() < m_deadline; ++step) {
            m_frame = m_rig->GetFrame();
            Wear();
            m_rig->Step();
            check.Record(m_frame);
            m_checks += check.Check(m_frame);
            if (const auto leave = leaves.find(step); leave != leaves.end()) {
                m_rig->Leave(leave->second);
                ++m_soak.leaves;
            }
            CheckPlayers(round);
        }
        for (const std::string& fault : check.GetFaults()) m_soak.Finding(round + ": " + fault);
        m_largest = check.GetLargest();
        m_soak.joins += uint64_t(players - 1);
        std::printf("soak: %s, %d steps, %zu left on the way, %d correction checks\n", round.c_str(), step,
                    size_t(std::count_if(leaves.begin(), leaves.end(), [&](const auto& leave) { return leave.first < step; })), m_checks);
    }

    int32_t GetChecks() const { return m_checks; }
    float GetLargest() const { return m_largest; }

private:
    bool SetScripts() {
        CConfig config(".");
        config.Load();
        m_scripts.resize(m_rig->GetCount());
        for (size_t m = 0; m < m_rig->GetCount(); ++m) {
            std::string error;
            if (!m_scripts[m].Parse(kBattleScripts[m_random() % std::size(kBattleScripts)], config.GetSettings()->keys, error)) {
                m_soak.Finding("a battle script: " + error);
                return false;
            }
            m_rig->At(m)->script = &m_scripts[m];
        }
        return true;
    }

    // The sample missions' enemies are far off: hits on the host's side, a unit in turn, make
    // the durabilities move.
    void Wear() {
        CBattleWorld* host = m_rig->At(0)->World();
        if (m_frame % 97 != 50 || host == nullptr) return;
        CUnit* hit = host->GetUnitAt(m_frame / 97 % host->GetUnitCount());
        if (hit->GetDurability() > 100) hit->SetDurability(hit->GetDurability() - 37);
    }

    // Every client still there is in the host's session and the battle at the host's frame,
    // and neither side has refused a message of the other.
    void CheckPlayers(const std::string& round) {
        const CNetBattleRig::Machine& host = *m_rig->At(0);
        for (size_t m = 1; m < m_rig->GetCount(); ++m) {
            const CNetBattleRig::Machine& client = *m_rig->At(m);
            if (!client.World() || !host.World() || m_dropped.count(m)) continue;
            const std::string who = round + ": client " + std::to_string(m);
            const bool listed = host.net->GetSession()->FindPlayer(client.Id()) != nullptr;
            if (!client.net->GetClient()->GetEngineClient()->IsJoined() || !listed) {
                m_soak.Finding(who + " was dropped from the session");
                m_dropped.insert(m);
            } else if (client.World()->GetFrame() != host.World()->GetFrame()) {
                m_soak.Finding(who + " is at frame " + std::to_string(client.World()->GetFrame()) + ", the host at " +
                               std::to_string(host.World()->GetFrame()));
                m_dropped.insert(m);
            } else if (host.net->GetServer()->GetRefusedCount(client.Id()) > 0 || client.net->GetClient()->GetRefusedCount() > 0) {
                m_soak.Finding(who + ": an honest message was refused");
                m_dropped.insert(m);
            }
        }
    }

    Soak& m_soak;
    std::mt19937& m_random;
    int32_t m_steps;
    int64_t m_deadline;
    int32_t m_frame = 0;
    std::vector<std::unique_ptr<Traffic>> m_traffic;  // outlives the rig, whose transports write to it
    std::unique_ptr<CNetBattleRig> m_rig;
    std::vector<CInputScript> m_scripts;
    std::set<size_t> m_dropped;
    int32_t m_checks = 0;
    float m_largest = 0.0f;
};

// Heap growth per round: the slope of the live heap over the second half of the rounds (the
// first half fills what a session keeps: its players' records and the session's chat; what the
// lobby logs hold is not counted).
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

// Lobby rounds for ms milliseconds, or until `rounds` were played (0: no limit): the host and
// How long a lobby session plays: ms, or until it has played `rounds` (0: no such end); one
// that has fewer than `enough` rounds after ms plays on for them, up to mostMs.
struct SessionLength {
    int64_t ms = 0;
    size_t rounds = 0;
    size_t enough = 0;
    int64_t mostMs = 0;
};

// the clients on threads of their own, in a session of their own. The live heap at each round
// of it.
std::vector<size_t> PlayLobby(Soak& soak, uint32_t seed, const SessionLength& length) {
    const int64_t ms = length.ms;
    soak.stop = false;
    soak.port = 0;
    soak.heapAtRound.clear();
    Host host(soak, seed);
    std::thread hostThread([&] { host.Run(); });
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) clients.push_back(std::make_unique<Client>(soak, i + 1, seed * 100 + uint32_t(i)));
    for (auto& c : clients) threads.emplace_back([&c] { c->Run(); });
    const int64_t start = NowMs(), end = start + ms, most = start + std::max(ms, length.mostMs);
    const auto played = [&] {
        std::lock_guard<std::mutex> guard(soak.lock);
        const size_t done = soak.heapAtRound.size();
        return (length.rounds != 0 && done >= length.rounds) || (NowMs() >= end && done >= length.enough);
    };
    while (!soak.stop && NowMs() < most && !played()) SleepMs(50);
    soak.stop = true;
    for (std::thread& t : threads) t.join();
    hostThread.join();
    if (soak.heapAtRound.empty()) soak.Finding("no lobby round in " + std::to_string(ms / 1000) + " s");
    return soak.heapAtRound;
}

// The mean of values, 0 for none.
double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

constexpr const char* kUsage =
    "usage: net_soak --seconds N [--seed S] [--max-growth BYTES_PER_ROUND] [--max-cycle-growth BYTES_PER_CYCLE]\n"
    "                [--lobby-seconds L] [--battle-steps T]\n"
    "  one host and seven clients play lobby rounds (sessions of L seconds, 10 by default) and\n"
    "  network battles of T steps (300; 40 or more) back to back for N seconds (60), from the\n"
    "  random seed S (1); exit status 1 when something was found, 2 for a bad argument\n";

struct SoakOptions {
    int32_t seconds = 60, lobbySeconds = 10, battleSteps = 300;
    uint32_t seed = 1;
    double maxGrowth = 2048, maxCycleGrowth = 16 * 1024;
};

// A bound in bytes: a number of 0 or more; otherwise "net_soak: not a byte count: TEXT".
std::optional<double> ReadBytes(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end != text && *end == '\0' && std::isfinite(value) && value >= 0) return value;
    std::fprintf(stderr, "net_soak: not a byte count: %s\n", ShownText(text).c_str());
    return std::nullopt;
}

// The options, or the exit status: 0 after --help, 2 for a bad argument (said, then the usage).
std::variant<SoakOptions, int> ReadOptions(int argc, char** argv) {
    const std::initializer_list<ToolOption> known = {{"--seconds", true},          {"--seed", true},
                                                     {"--max-growth", true},       {"--max-cycle-growth", true},
                                                     {"--lobby-seconds", true},    {"--battle-steps", true}};
    if (const std::optional<int> end = CheckToolOptions(argc, argv, kUsage, known, true)) return *end;
    SoakOptions options;
    for (int i = 1; i < argc; i += 2) {
        const std::string flag = argv[i];
        bool read = false;
        if (flag[0] != '-') {
            std::fprintf(stderr, "net_soak: unexpected argument %s\n", ShownText(argv[i]).c_str());
        } else if (i + 1 == argc) {
            std::fprintf(stderr, "net_soak: %s needs a value\n", flag.c_str());
        } else {
            const char* value = argv[i + 1];
            const auto number = [&](const char* what, int lowest, int32_t& out) {
                const std::optional<int> n = ReadToolNumber("net_soak", what, value, lowest, INT32_MAX);
                out = n.value_or(out);
                return n.has_value();
            };
            const auto bytes = [&](double& out) {
                const std::optional<double> n = ReadBytes(value);
                out = n.value_or(out);
                return n.has_value();
            };
            if (flag == "--seconds") read = number("number of seconds (1 or more)", 1, options.seconds);
            else if (flag == "--lobby-seconds") read = number("number of lobby seconds (1 or more)", 1, options.lobbySeconds);
            else if (flag == "--battle-steps") read = number("number of battle steps (40 or more)", 40, options.battleSteps);
            else if (flag == "--max-growth") read = bytes(options.maxGrowth);
            else if (flag == "--max-cycle-growth") read = bytes(options.maxCycleGrowth);
            else {
                const auto [at, ec] = std::from_chars(value, value + std::strlen(value), options.seed);
                read = ec == std::errc() && *at == '\0' && at != value;
                if (!read) std::fprintf(stderr, "net_soak: not a seed (0 to 4294967295): %s\n", ShownText(value).c_str());
            }
        }
        if (!read) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    FailOnLostReport("net_soak");
    const std::variant<SoakOptions, int> read = ReadOptions(argc, argv);
    if (const int* end = std::get_if<int>(&read)) return *end;
    const SoakOptions& options = std::get<SoakOptions>(read);
    const int32_t seconds = options.seconds, lobbySeconds = options.lobbySeconds, battleSteps = options.battleSteps;
    const uint32_t seed = options.seed;
    const double maxGrowth = options.maxGrowth, maxCycleGrowth = options.maxCycleGrowth;
    platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
    InitMathTables();
    gfx::NullBackend::Install();
    Soak soak;
    std::mt19937 random(seed);
    std::vector<double> lobbyGrowth;  // per long lobby session
    size_t sessions = 0;
    std::vector<size_t> heapAtCycle;
    size_t rounds = 0;
    int32_t battles = 0, checks = 0;
    float largest = 0.0f;
    const int64_t end = NowMs() + int64_t{seconds} * 1000;
    for (uint32_t cycle = 0; NowMs() < end; ++cycle) {
        // A session of less than a second, left at the end by a battle, has no time for a round.
        const int64_t left = end - NowMs();
        if (cycle > 0 && left < 1000) break;
        // The first session plays until it has its rounds for the heap per round: in a quarter of
        // the soak on most machines, and on a slow one in up to three quarters.
        SessionLength length{std::min<int64_t>(int64_t{lobbySeconds} * 1000, left)};
        if (cycle == 0) {
            length = {std::min(std::max<int64_t>(length.ms, int64_t{seconds} * 250), left), 2 * kLongSession,
                      kLongSession, left * 3 / 4};
        }
        const std::vector<size_t> heap = PlayLobby(soak, seed + cycle * 1000, length);
        rounds += heap.size();
        ++sessions;
        if (heap.size() >= kLongSession) lobbyGrowth.push_back(GrowthPerRound(heap));
        if (NowMs() >= end) break;
        {
            BattleRound battle(soak, random, battleSteps, end);
            battle.Play();
            ++battles;
            checks += battle.GetChecks();
            largest = std::max(largest, battle.GetLargest());
        }
        heapAtCycle.push_back(LiveHeapBytes());
    }

    const double growth = Mean(lobbyGrowth);
    // Everything of a cycle is gone at its end: over the second half of the cycles (from the
    // second on) the heap stays level.
    const size_t from = std::max<size_t>(1, heapAtCycle.size() / 2);
    const double cycleGrowth =
        heapAtCycle.size() > from + 1 ? (double(heapAtCycle.back()) - double(heapAtCycle[from])) / double(heapAtCycle.size() - 1 - from) : 0;
    if (rounds == 0) soak.Finding("no round was played");
    if (battles == 0) soak.Finding("no battle was played");
    // The soak's own reach, no finding about the game: a machine too slow for kLongSession rounds
    // in three quarters of the soak leaves the heap per round unchecked.
    if (lobbyGrowth.empty())
        std::printf("soak: no lobby session played %zu rounds: the heap per round went unchecked\n", kLongSession);
    if (growth > maxGrowth) soak.Finding("the live heap grows " + std::to_string(static_cast<long>(growth)) + " bytes a round");
    if (cycleGrowth > maxCycleGrowth)
        soak.Finding("the live heap grows " + std::to_string(static_cast<long>(cycleGrowth)) + " bytes a lobby-and-battle cycle");
    std::printf("soak: %d s, %zu rounds, %d battles, %llu joins, %llu leaves, %llu chat lines\n", seconds, rounds, battles,
                static_cast<unsigned long long>(soak.joins), static_cast<unsigned long long>(soak.leaves),
                static_cast<unsigned long long>(soak.chats));
    std::printf("soak: the live heap grows %.0f bytes a round over the second half of a lobby session's rounds, on "
                "average over the %zu of %zu sessions of %zu rounds or more (bound %.0f):",
                growth, lobbyGrowth.size(), sessions, kLongSession, maxGrowth);
    for (double g : lobbyGrowth) std::printf(" %.0f", g);
    std::printf("\n");
    for (size_t i = 0; i < heapAtCycle.size(); ++i) std::printf("soak: live heap after cycle %zu: %zu bytes\n", i + 1, heapAtCycle[i]);
    std::printf("soak: %.0f bytes a cycle over the second half of the cycles (bound %.0f)\n", cycleGrowth, maxCycleGrowth);
    std::printf("soak: %d correction checks, largest distance after a correction %.4f (bound %.1f)\n", checks,
                double(largest), double(CorrectionCheck::kNear));
    std::printf("soak: %llu findings\n", static_cast<unsigned long long>(soak.findingCount));
    return soak.findingCount == 0 ? 0 : 1;
}

/*
 * Carries transport traffic between endpoints inside one process, on a clock that moves only when
 * Step is called. Searching and joining act at once on the other endpoint through the hub, while
 * data and departures travel as packets in the hub's queue, where unreliable data may be dropped,
 * doubled or reordered. Step hands each due packet to the receiver's Deliver, which turns it into
 * an event in the inbox that Poll empties. Packets name both ends by number, so an end may be gone
 * before its packet falls due. The code takes no lock, so a hub and its endpoints must not be used
 * from several threads at once.
 */
#include "platform/net/MemoryHub.h"

#include <algorithm>
#include <set>

#include "platform/net/PasswordProof.h"

namespace platform::net {

// One end of the in-memory network.
class MemoryEndpoint final : public Transport {
public:
    explicit MemoryEndpoint(MemoryHub& hub) : m_hub(hub), m_number(hub.Register(this)) {}
    // Close runs first because it queues the farewell packets under this endpoint's number. Those
    // packets outlive the endpoint, so the other side still learns of the departure at a later
    // Step.
    ~MemoryEndpoint() override {
        Close();
        m_hub.Unregister(m_number);
    }

    // Every check that can fail comes before the first member is written, so a refused call leaves
    // the endpoint as it was. An endpoint that already hosts or has joined is refused.
    bool Host(const HostOptions& options, PlayerId& hostPlayer) override {
        if (m_hosting || m_server != 0) return false;
        const uint16_t port = options.port > 0 ? static_cast<uint16_t>(options.port) : m_hub.NextPort();
        // The range is tested on the original value, since the cast above wraps: 65616 would
        // become port 80.
        if (options.port > 65535 || m_hub.FindHost(port) != nullptr) return false;
        const Guid instance = NewGuid();
        // Without a password this holds an empty key, so a null result means only that making the
        // key failed. The key depends on the instance, which is why a joiner must name the same
        // instance to produce a matching proof.
        const std::optional<PasswordKey> key =
            options.hasPassword ? MakePasswordKey(instance, options.password) : PasswordKey{};
        if (!key) return false;
        m_hosting = true;
        m_port = port;
        m_state.application = options.application;
        m_state.instance = instance;
        m_state.maxPlayers = std::max(options.maxPlayers, 1);
        m_hostPlays = options.hostPlays;
        m_state.currentPlayers = m_hostPlays ? 1 : 0;
        m_name = CleanSessionName(options.name.data(), options.name.size());
        m_hasPassword = options.hasPassword;
        m_state.hasPassword = options.hasPassword;
        if (options.hasPassword) m_state.passwordKey = *key;
        m_appData.assign(options.appData.begin(),
                         options.appData.begin() + static_cast<ptrdiff_t>(std::min(options.appData.size(), kAppDataLimit)));
        m_hostPlayer = NewPlayerId();
        hostPlayer = m_hostPlayer;
        return true;
    }

    uint16_t GetPort() const override { return m_port; }

    // Results go straight into this endpoint's own inbox before the call returns, with no packet
    // and no Step. An empty address finds the application's hosts on every port; with any other
    // address only the port is compared, and the address text itself is ignored.
    bool Search(const Guid& application, const std::string& address, uint16_t port) override {
        if (m_hosting) return false;
        for (const auto& [number, endpoint] : m_hub.m_endpoints) {
            if (!endpoint->m_hosting || endpoint->m_state.application != application) continue;
            if (!address.empty() && endpoint->m_port != port) continue;
            NetEvent event;
            event.kind = NetEvent::Kind::SessionFound;
            event.session.instance = endpoint->m_state.instance;
            event.session.address = "hub";
            event.session.port = endpoint->m_port;
            event.session.fromNamedHost = !address.empty();
            event.session.maxPlayers = endpoint->m_state.maxPlayers;
            event.session.currentPlayers = endpoint->m_state.currentPlayers;
            event.session.hasPassword = endpoint->m_hasPassword;
            event.session.name = endpoint->m_name;
            event.session.appData = endpoint->m_appData;
            Push(std::move(event));
        }
        return true;
    }

    // Search has finished by the time it returns, so nothing is left to stop; results already in
    // the inbox stay there.
    void CancelSearch() override {}

    // Runs entirely within the call: the host is found by port alone, checks the proof and admits
    // the player directly, so its PlayerCreated event is waiting before this returns. No member
    // changes until the verdict is Joined, so a refused endpoint can try again.
    JoinResult Join(const JoinRequest& request, JoinAnswer& answer) override {
        if (m_hosting || m_server != 0) return JoinResult::Failed;
        MemoryEndpoint* host = m_hub.FindHost(request.port);
        if (host == nullptr) return JoinResult::NoAnswer;
        // The handshake of the network, without the network: the host's challenge, the joiner's answer.
        const Challenge challenge = NewChallenge().value_or(Challenge{});
        // With an empty password the proof stays zeroed, and CheckJoin decides whether the host
        // accepts that.
        PasswordProof proof{};
        if (!request.password.empty()) {
            const std::optional<PasswordKey> key = MakePasswordKey(request.instance, request.password);
            if (!key) return JoinResult::Failed;
            proof = ProvePassword(*key, challenge, request.application, request.instance).value_or(PasswordProof{});
        }
        const JoinResult verdict =
            CheckJoin(host->m_state, request.application, request.instance, kProtocolVersion, challenge, proof);
        if (verdict != JoinResult::Joined) return verdict;
        m_server = host->m_number;
        m_own = NewPlayerId();
        m_hostId = host->m_hostPlayer;
        host->Admit(m_own, m_number, CleanName(request.name.data(), request.name.size()));
        answer = {m_own, m_hostId};
        return JoinResult::Joined;
    }

    // On a host, 0 addresses every joined player, and succeeds even when there are none; an
    // unknown id fails. A client's packets go to its host whatever id is given. True means queued,
    // not delivered.
    bool Send(PlayerId to, const void* data, size_t size, Channel channel) override {
        if (data == nullptr || size == 0 || size > kPacketLimit) return false;
        std::vector<uint32_t> receivers;
        if (m_hosting) {
            if (to == 0) {
                for (const auto& [id, number] : m_players) receivers.push_back(number);
            } else if (const auto found = m_players.find(to); found != m_players.end()) {
                receivers.push_back(found->second);
            } else {
                return false;
            }
        } else if (m_server != 0) {
            receivers.push_back(m_server);
        } else {
            return false;
        }
        for (uint32_t number : receivers) {
            // Each receiver gets its own packet and copy of the data, so the hub's faults strike
            // each one separately: in a broadcast to three players, one may miss what the other
            // two receive.
            MemoryHub::Packet packet;
            packet.from = m_number;
            packet.to = number;
            packet.channel = channel;
            packet.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
            m_hub.Queue(std::move(packet));
        }
        return true;
    }

    void Disconnect(PlayerId player) override {
        const auto found = m_players.find(player);
        if (!m_hosting || found == m_players.end()) return;
        // Cutting the client's link now, before the notice arrives, stops it sending at once and
        // makes its Deliver discard data from this host still in flight.
        if (MemoryEndpoint* client = m_hub.Find(found->second)) client->m_server = 0;
        QueueControl(MemoryHub::Packet::Kind::Terminated, found->second, Reason::Refused);
        // Forget comes last because it erases the entry that found points to.
        Forget(player, Reason::Refused);
    }

    // Works for either role and does nothing but empty the inbox when there is no session. Events
    // not yet polled are lost, so an application that wants them must poll first.
    void Close() override {
        if (m_hosting) {
            for (const auto& [id, number] : m_players) {
                if (MemoryEndpoint* client = m_hub.Find(number)) client->m_server = 0;
                QueueControl(MemoryHub::Packet::Kind::Terminated, number, Reason::Left);
            }
            m_players.clear();
            m_hosting = false;
            m_port = 0;
        } else if (m_server != 0) {
            QueueControl(MemoryHub::Packet::Kind::Left, m_server, Reason::Left);
            m_server = 0;
        }
        m_inbox.clear();
    }

    bool Poll(NetEvent& event) override {
        if (m_inbox.empty()) return false;
        event = std::move(m_inbox.front());
        m_inbox.pop_front();
        return true;
    }

    // Arrivals from the hub.
    void Deliver(const MemoryHub::Packet& packet) {
        NetEvent event;
        switch (packet.kind) {
        case MemoryHub::Packet::Kind::Data:
            if (m_hosting) {
                // The sender is known only by endpoint number. One that is no longer a player maps
                // to 0, and its late data is dropped.
                event.player = IdOf(packet.from);
                if (event.player == 0) return;
            } else {
                if (m_server != packet.from) return;
                event.player = m_hostId;
            }
            event.kind = NetEvent::Kind::Received;
            event.channel = packet.channel;
            event.data = packet.data;
            Push(std::move(event));
            break;
        case MemoryHub::Packet::Kind::Left:
            // For a player already removed, IdOf gives 0 and Forget ignores it, so no second
            // PlayerDestroyed appears.
            if (m_hosting) Forget(IdOf(packet.from), packet.reason);
            break;
        case MemoryHub::Packet::Kind::Terminated:
            event.kind = NetEvent::Kind::Terminated;
            event.reason = packet.reason;
            m_server = 0;
            Push(std::move(event));
            break;
        }
    }

    uint32_t Number() const { return m_number; }
    bool IsHosting() const { return m_hosting; }

private:
    friend class MemoryHub;

    void Push(NetEvent event) {
        // A full inbox turns away only new data, on whichever channel it came. Session and player
        // events are kept past the limit, since losing one would leave the application with a
        // wrong list of players.
        if (m_inbox.size() < kInboxLimit || event.kind != NetEvent::Kind::Received) m_inbox.push_back(std::move(event));
    }
    // Called by the joining endpoint on the host's object. The player count is worked out afresh
    // from the map here and in Forget, so it cannot drift: two joined players and a host that
    // plays give 3.
    void Admit(PlayerId id, uint32_t number, std::string name) {
        m_players[id] = number;
        m_state.currentPlayers = static_cast<int32_t>(m_players.size()) + (m_hostPlays ? 1 : 0);
        NetEvent event;
        event.kind = NetEvent::Kind::PlayerCreated;
        event.player = id;
        event.name = std::move(name);
        event.address = "hub:" + std::to_string(number);  // each endpoint a machine of its own
        Push(std::move(event));
    }
    void Forget(PlayerId id, Reason reason) {
        if (id == 0 || m_players.erase(id) == 0) return;
        m_state.currentPlayers = static_cast<int32_t>(m_players.size()) + (m_hostPlays ? 1 : 0);
        NetEvent event;
        event.kind = NetEvent::Kind::PlayerDestroyed;
        event.player = id;
        event.reason = reason;
        Push(std::move(event));
    }
    PlayerId IdOf(uint32_t number) const {
        for (const auto& [id, endpoint] : m_players) {
            if (endpoint == number) return id;
        }
        return 0;
    }
    void QueueControl(MemoryHub::Packet::Kind kind, uint32_t to, Reason reason) {
        MemoryHub::Packet packet;
        packet.kind = kind;
        packet.from = m_number;
        packet.to = to;
        packet.reason = reason;
        m_hub.Queue(std::move(packet));
    }

    // Must outlive the endpoint, whose destructor still queues packets and unregisters through it.
    MemoryHub& m_hub;
    uint32_t m_number;
    std::deque<NetEvent> m_inbox;
    // Hosting.
    bool m_hosting = false;
    uint16_t m_port = 0;
    HostState m_state;
    bool m_hostPlays = false;
    bool m_hasPassword = false;
    std::string m_name;
    std::vector<uint8_t> m_appData;
    PlayerId m_hostPlayer = 0;
    std::map<PlayerId, uint32_t> m_players;  // id -> endpoint number
    // Joined.
    uint32_t m_server = 0;
    PlayerId m_own = 0;
    PlayerId m_hostId = 0;
};

// Xorshift can never leave a state of zero, so seed 0 is replaced by 1 and gives the same faults
// as seed 1.
MemoryHub::MemoryHub(uint32_t seed) : m_random(seed == 0 ? 1 : seed) {}

MemoryHub::~MemoryHub() = default;

// The caller owns the endpoint; the hub keeps only the plain pointer that the constructor
// registers.
std::unique_ptr<Transport> MemoryHub::CreateEndpoint() { return std::make_unique<MemoryEndpoint>(*this); }

uint32_t MemoryHub::Register(MemoryEndpoint* endpoint) {
    // Numbers count upwards and are not handed out again after Unregister, so a packet for a
    // destroyed endpoint does not reach a newer one.
    const uint32_t number = m_nextNumber++;
    m_endpoints[number] = endpoint;
    return number;
}

void MemoryHub::Unregister(uint32_t number) { m_endpoints.erase(number); }

MemoryEndpoint* MemoryHub::Find(uint32_t number) const {
    const auto found = m_endpoints.find(number);
    return found == m_endpoints.end() ? nullptr : found->second;
}

MemoryEndpoint* MemoryHub::FindHost(uint16_t port) const {
    for (const auto& [number, endpoint] : m_endpoints) {
        if (endpoint->IsHosting() && endpoint->GetPort() == port) return endpoint;
    }
    return nullptr;
}

uint32_t MemoryHub::Roll() {
    // xorshift32: the hub's faults repeat exactly for a seed.
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    // The result lies in 0 to 99, so comparing it with "less than" makes 0 percent never happen
    // and 100 percent always. With seed 1 the first state is 270369 and the first roll 69: a drop
    // rate of 70 loses that packet, 69 keeps it.
    return m_random % 100;
}

void MemoryHub::Queue(Packet packet) {
    ++m_sent;
    // The added 1 keeps a packet out of the step in which it was sent. Queued at time 4 with a
    // delay of 2, it is due at 7 and arrives in the third Step from then.
    packet.due = m_now + 1 + m_faults.delaySteps;
    // Reliable data and control packets skip the faults and use up no rolls. Adding or moving a
    // roll below would change the outcome of every later one for the same seed.
    if (packet.kind == Packet::Kind::Data && packet.channel != Channel::Reliable) {
        if (Roll() < m_faults.dropPercent) return;
        if (Roll() < m_faults.duplicatePercent) m_flight.push_back(packet);
        if (!m_flight.empty() && Roll() < m_faults.reorderPercent) {
            // Reordering slips the packet in just ahead of the last one waiting. Reliable packets
            // still keep their order among themselves, as only unreliable ones jump ahead.
            m_flight.insert(m_flight.end() - 1, std::move(packet));
            return;
        }
    }
    m_flight.push_back(std::move(packet));
}

size_t MemoryHub::Step() {
    ++m_now;
    size_t delivered = 0;
    std::deque<Packet> later;
    while (!m_flight.empty()) {
        Packet packet = std::move(m_flight.front());
        // The packet is taken out of the queue before delivery, so the queue may grow meanwhile.
        // Anything added is due later than now, which is why this loop ends.
        m_flight.pop_front();
        if (packet.due > m_now) {
            later.push_back(std::move(packet));
            continue;
        }
        if (MemoryEndpoint* to = Find(packet.to)) {
            to->Deliver(packet);
            // Counts packets handed to an endpoint that still exists, including those its Deliver
            // then ignores.
            ++delivered;
        }
    }
    // Packets sent while delivering (a receiver may answer at once) wait for the next step.
    for (Packet& packet : m_flight) later.push_back(std::move(packet));
    m_flight.swap(later);
    return delivered;
}

// Stops when nothing is in flight or after maxSteps, so a result equal to maxSteps may mean that
// packets still wait. With an empty queue the clock does not move.
size_t MemoryHub::Flush(size_t maxSteps) {
    size_t steps = 0;
    while (!m_flight.empty() && steps < maxSteps) {
        Step();
        ++steps;
    }
    return steps;
}

}  // namespace platform::net

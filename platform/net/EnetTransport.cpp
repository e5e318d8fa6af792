#include "platform/net/EnetTransport.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/net/ControlMessages.h"
#include "platform/net/PasswordProof.h"

namespace platform::net {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr uint8_t kChannelCount = 4;  // reliable, sequenced, voice, control
constexpr uint8_t kControlChannel = 3;
constexpr uint32_t kConnectMagic = kControlMagic;
constexpr uint32_t kByeLeft = 1, kByeRefused = 2;  // the data of our disconnects
constexpr auto kHelloTimeout = 5s;
constexpr auto kCloseWait = 1s;
constexpr auto kSearchInterval = 1s;
constexpr int kSearchTries = 5;
// Answers are never larger than the requests, so answering costs the host no more than the
// asker spends; one address is answered a few times a second (several players behind one
// address search at once), and the host as a whole stops far above any honest rate.
constexpr uint32_t kSearchAnswersPerSecond = 4000;
constexpr uint32_t kSearchAnswersPerAddress = 16;
constexpr size_t kWaitingDataLimit = 64 * 1024;
constexpr int32_t kPlayersLimit = 64;
// Connections that have not said hello yet: at most this many from one address, and beside the
// players' own slots the host keeps this many for them.
constexpr size_t kHandshakesPerAddress = 2;
constexpr size_t kHandshakeSlots = 8;

struct Command {
    enum class Kind { Send, Disconnect, Connect, Search, CancelSearch, AbortJoin };
    Kind kind = Kind::Send;
    PlayerId to = 0;
    std::vector<uint8_t> data;
    Channel channel = Channel::Reliable;
    std::string address;
    uint16_t port = 0;
    Guid application;
};

struct PeerState {
    PlayerId id = 0;  // 0 until welcomed
    uint64_t arrival = 0;  // connections in the order they came
    Clock::time_point helloDeadline;
    Clock::time_point window;
    uint32_t packets = 0;
    bool refused = false;
    Challenge challenge{};  // what its hello's password proof answers
};

void InitializeEnet() {
    static const bool ready = [] {
        if (enet_initialize() != 0) return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    (void)ready;
}

bool ResolveAddress(const std::string& text, uint16_t port, ENetAddress& address) {
    address.port = port;
    return enet_address_set_host_ip(&address, text.c_str()) == 0 || enet_address_set_host(&address, text.c_str()) == 0;
}

std::string AddressText(const ENetAddress& address) {
    char text[64] = {};
    if (enet_address_get_host_ip(&address, text, sizeof text) != 0) return {};
    return text;
}

void SendRaw(ENetHost* host, const ENetAddress& to, const std::vector<uint8_t>& bytes) {
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(bytes.data());
    buffer.dataLength = bytes.size();
    enet_socket_send(host->socket, &to, &buffer, 1);
}

ENetPacket* MakePacket(const void* data, size_t size, Channel channel) {
    return enet_packet_create(data, size, channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
}

// Whether a peer is still connected or still saying goodbye.
bool AnyPeerActive(const ENetHost* host) {
    for (size_t i = 0; i < host->peerCount; ++i) {
        if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED) return true;
    }
    return false;
}

// Whether a datagram asks for a new connection: ENet sends its connect with the peer id that
// names no peer (the low twelve bits of the header's first field, in network order).
bool IsConnectRequest(const uint8_t* data, size_t size) {
    return size >= 2 && ((uint32_t(data[0]) << 8 | data[1]) & 0x0FFFu) == ENET_PROTOCOL_MAXIMUM_PEER_ID;
}

bool HasFreeSlot(const ENetHost* host) {
    for (size_t i = 0; i < host->peerCount; ++i) {
        if (host->peers[i].state == ENET_PEER_STATE_DISCONNECTED) return true;
    }
    return false;
}

void SendControl(ENetPeer* peer, const std::vector<uint8_t>& bytes) {
    enet_peer_send(peer, kControlChannel, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
}

}  // namespace

struct EnetTransport::Network {
    EnetOptions options;
    ENetHost* host = nullptr;
    bool hosting = false;

    // Hosting.
    HostState state;
    PlayerId hostPlayer = 0;
    bool hostPlays = false;
    bool hasPassword = false;
    std::string name;
    std::vector<uint8_t> appData;
    std::map<ENetPeer*, PeerState> peers;
    std::map<PlayerId, ENetPeer*> byId;
    uint64_t arrivals = 0;
    Clock::time_point answerWindow;
    uint32_t answers = 0;
    std::map<uint32_t, uint32_t> answersByAddress;  // in the current second

    // Joining.
    ENetPeer* server = nullptr;
    JoinRequest join;  // without the password: the key drawn from it proves it in the hello
    std::optional<PasswordKey> joinKey;
    bool helloSent = false;
    bool joined = false;

    // Searching.
    Guid searchApplication;
    std::vector<ENetAddress> searchTargets;
    int searchTries = 0;
    Clock::time_point nextSearch;
    uint32_t nonce = 0;

    // Shared with the application thread, under the mutex.
    std::mutex mutex;
    std::condition_variable joinDone;
    std::deque<Command> outbox;
    std::deque<NetEvent> inbox;
    std::map<PlayerId, size_t> waiting;  // host: each player's messages in the inbox
    std::set<PlayerId> players;
    bool joinPending = false;
    bool connected = false;
    JoinResult joinResult = JoinResult::Failed;
    JoinAnswer joinAnswer;

    void Push(NetEvent event) {
        std::lock_guard<std::mutex> guard(mutex);
        inbox.push_back(std::move(event));
    }
    // False when the inbox is full.
    bool PushLimited(NetEvent event) {
        std::lock_guard<std::mutex> guard(mutex);
        if (inbox.size() >= kInboxLimit) return false;
        inbox.push_back(std::move(event));
        return true;
    }
    // Host: a player's message. When the inbox is full, the player holding most of it flooded
    // it: its waiting messages go, and it is returned to be turned out (the sender itself when
    // no one holds more, its message then going too). 0 when the message was taken.
    PlayerId PushFromPlayer(NetEvent event);
    void FinishJoin(JoinResult result, const JoinAnswer& answer = {}) {
        std::lock_guard<std::mutex> guard(mutex);
        if (!joinPending) return;
        joinPending = false;
        joinResult = result;
        joinAnswer = answer;
        connected = result == JoinResult::Joined;
        joinDone.notify_all();
    }

    // Intercepted raw datagrams: search requests (host) and answers (client).
    void TakeDatagram(const ENetAddress& from, const uint8_t* data, size_t size);
    void Handle(ENetEvent& event);
    void HandleHostReceive(ENetPeer* peer, PeerState& peerState, ENetPacket* packet, uint8_t channel);
    void HandleClientReceive(ENetPacket* packet, uint8_t channel);
    void Execute(Command& command);
    void Refuse(ENetPeer* peer);
    void Forget(ENetPeer* peer, Reason reason);
    void Accept(ENetPeer* peer);
    void SendChallenge(ENetPeer* peer);
    void SendHello(const Challenge& challenge);
    // Connections from an address that have not been welcomed.
    size_t HandshakesFrom(uint32_t address) const;
    // The oldest of them other than except; null when there is none.
    ENetPeer* OldestHandshake(uint32_t address, const ENetPeer* except) const;
    void DropHandshake(ENetPeer* peer);
    void Tick();
    void CloseGracefully();
};

namespace {
thread_local EnetTransport::Network* tl_network = nullptr;

int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent*) {
    if (tl_network == nullptr) return 0;
    if (ControlTypeOf(host->receivedData, host->receivedDataLength)) {
        tl_network->TakeDatagram(host->receivedAddress, host->receivedData, host->receivedDataLength);
        return 1;
    }
    // A client takes no connection it did not make: a stranger's would hold its one slot.
    return !tl_network->hosting && IsConnectRequest(host->receivedData, host->receivedDataLength) ? 1 : 0;
}
}  // namespace

void EnetTransport::Network::TakeDatagram(const ENetAddress& from, const uint8_t* data, size_t size) {
    if (hosting) {
        const std::optional<SearchRequest> request = DecodeSearchRequest(data, size);
        if (!request || request->application != state.application) return;
        const Clock::time_point now = Clock::now();
        if (now - answerWindow >= 1s) {
            answerWindow = now;
            answers = 0;
            answersByAddress.clear();
        }
        if (answers >= kSearchAnswersPerSecond) return;
        uint32_t& fromAddress = answersByAddress[from.host];
        if (fromAddress >= kSearchAnswersPerAddress) return;
        ++fromAddress;
        ++answers;
        SearchAnswer answer;
        answer.application = state.application;
        answer.instance = state.instance;
        answer.nonce = request->nonce;
        answer.maxPlayers = state.maxPlayers;
        answer.currentPlayers = state.currentPlayers;
        answer.hasPassword = hasPassword;
        answer.name = name;
        answer.appData = appData;
        SendRaw(host, from, EncodeSearchAnswer(answer));
        return;
    }
    const std::optional<SearchAnswer> answer = DecodeSearchAnswer(data, size);
    if (!answer || answer->application != searchApplication || answer->nonce != nonce || searchTries == 0) return;
    NetEvent event;
    event.kind = NetEvent::Kind::SessionFound;
    event.session.instance = answer->instance;
    event.session.address = AddressText(from);
    event.session.port = from.port;
    event.session.maxPlayers = answer->maxPlayers;
    event.session.currentPlayers = answer->currentPlayers;
    event.session.hasPassword = answer->hasPassword;
    event.session.name = answer->name;
    event.session.appData = answer->appData;
    PushLimited(std::move(event));
}

void EnetTransport::Network::Forget(ENetPeer* peer, Reason reason) {
    const auto found = peers.find(peer);
    if (found == peers.end()) return;
    const PlayerId id = found->second.id;
    peers.erase(found);
    if (id == 0) return;
    byId.erase(id);
    state.currentPlayers = static_cast<int32_t>(byId.size()) + (hostPlays ? 1 : 0);
    {
        std::lock_guard<std::mutex> guard(mutex);
        players.erase(id);
    }
    NetEvent event;
    event.kind = NetEvent::Kind::PlayerDestroyed;
    event.player = id;
    event.reason = reason;
    Push(std::move(event));
}

// A new connection waits for its hello. Unfinished handshakes must not take the slots that
// honest joins need: one address holds only a few of them, and when no slot is left for the
// next comer, another handshake makes room.
void EnetTransport::Network::Accept(ENetPeer* peer) {
    PeerState ps;
    ps.arrival = ++arrivals;
    ps.helloDeadline = Clock::now() + kHelloTimeout;
    peers[peer] = ps;
    while (HandshakesFrom(peer->address.host) > kHandshakesPerAddress) DropHandshake(OldestHandshake(peer->address.host, peer));
    if (HasFreeSlot(host)) return;
    // Of the other handshakes, one from the busiest address, the oldest among equals: an honest
    // join says hello within a round trip, so it is seldom the oldest.
    ENetPeer* dropped = nullptr;
    size_t most = 0;
    uint64_t arrival = 0;
    for (const auto& [other, state] : peers) {
        if (state.id != 0 || other == peer) continue;
        const size_t count = HandshakesFrom(other->address.host);
        if (count > most || (count == most && state.arrival < arrival)) dropped = other, most = count, arrival = state.arrival;
    }
    DropHandshake(dropped);
}

// Every connection gets a challenge of its own, so that a hello heard on the way proves nothing
// again. Without a random source the challenge stays zero: a session without a password needs
// none, and one with a password then admits nobody (its proofs cannot be checked).
void EnetTransport::Network::SendChallenge(ENetPeer* peer) {
    const auto found = peers.find(peer);
    if (found == peers.end()) return;
    found->second.challenge = NewChallenge().value_or(Challenge{});
    SendControl(peer, EncodeChallenge(found->second.challenge));
}

void EnetTransport::Network::SendHello(const Challenge& challenge) {
    if (helloSent || server == nullptr) return;
    helloSent = true;
    Hello hello;
    hello.application = join.application;
    hello.instance = join.instance;
    hello.name = join.name;
    if (joinKey) {
        hello.password = ProvePassword(*joinKey, challenge, join.application, join.instance).value_or(PasswordProof{});
    }
    SendControl(server, EncodeHello(hello));
}

size_t EnetTransport::Network::HandshakesFrom(uint32_t address) const {
    size_t count = 0;
    for (const auto& [peer, state] : peers) count += state.id == 0 && peer->address.host == address ? 1 : 0;
    return count;
}

ENetPeer* EnetTransport::Network::OldestHandshake(uint32_t address, const ENetPeer* except) const {
    ENetPeer* oldest = nullptr;
    uint64_t arrival = 0;
    for (const auto& [peer, state] : peers) {
        if (state.id != 0 || peer == except || peer->address.host != address) continue;
        if (oldest == nullptr || state.arrival < arrival) oldest = peer, arrival = state.arrival;
    }
    return oldest;
}

void EnetTransport::Network::DropHandshake(ENetPeer* peer) {
    if (peer == nullptr) return;
    enet_peer_reset(peer);
    peers.erase(peer);
}

void EnetTransport::Network::Refuse(ENetPeer* peer) {
    enet_peer_disconnect_now(peer, kByeRefused);
    Forget(peer, Reason::Refused);
}

void EnetTransport::Network::HandleHostReceive(ENetPeer* peer, PeerState& ps, ENetPacket* packet, uint8_t channel) {
    if (ps.refused) return;
    if (ps.id == 0) {
        const std::optional<Hello> hello =
            channel == kControlChannel ? DecodeHello(packet->data, packet->dataLength) : std::nullopt;
        if (!hello) {
            Refuse(peer);
            return;
        }
        const JoinResult verdict =
            CheckJoin(state, hello->application, hello->instance, kProtocolVersion, ps.challenge, hello->password);
        if (verdict != JoinResult::Joined) {
            SendControl(peer, EncodeRefusal(verdict));
            enet_peer_disconnect_later(peer, kByeRefused);
            ps.refused = true;
            return;
        }
        ps.id = NewPlayerId();
        byId[ps.id] = peer;
        state.currentPlayers = static_cast<int32_t>(byId.size()) + (hostPlays ? 1 : 0);
        SendControl(peer, EncodeWelcome({ps.id, hostPlayer}));
        {
            std::lock_guard<std::mutex> guard(mutex);
            players.insert(ps.id);
        }
        NetEvent event;
        event.kind = NetEvent::Kind::PlayerCreated;
        event.player = ps.id;
        event.name = hello->name;
        Push(std::move(event));
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now - ps.window >= 1s) {
        ps.window = now;
        ps.packets = 0;
    }
    if (++ps.packets > options.packetsPerSecond) {
        Refuse(peer);
        return;
    }
    if (channel > static_cast<uint8_t>(Channel::Voice)) return;
    NetEvent event;
    event.kind = NetEvent::Kind::Received;
    event.player = ps.id;
    event.channel = static_cast<Channel>(channel);
    event.data.assign(packet->data, packet->data + packet->dataLength);
    if (const PlayerId flooder = PushFromPlayer(std::move(event))) {
        if (const auto found = byId.find(flooder); found != byId.end()) Refuse(found->second);
    }
}

PlayerId EnetTransport::Network::PushFromPlayer(NetEvent event) {
    std::lock_guard<std::mutex> guard(mutex);
    if (inbox.size() >= kInboxLimit) {
        PlayerId flooder = event.player;
        const auto own = waiting.find(event.player);
        size_t most = own == waiting.end() ? 0 : own->second;
        for (const auto& [player, count] : waiting) {
            if (count > most) flooder = player, most = count;
        }
        std::erase_if(inbox, [&](const NetEvent& e) { return e.kind == NetEvent::Kind::Received && e.player == flooder; });
        waiting.erase(flooder);
        if (flooder == event.player) return flooder;
        ++waiting[event.player];
        inbox.push_back(std::move(event));
        return flooder;
    }
    ++waiting[event.player];
    inbox.push_back(std::move(event));
    return 0;
}

void EnetTransport::Network::HandleClientReceive(ENetPacket* packet, uint8_t channel) {
    if (channel == kControlChannel) {
        if (const std::optional<Challenge> challenge = DecodeChallenge(packet->data, packet->dataLength)) {
            SendHello(*challenge);
        } else if (const std::optional<Welcome> welcome = DecodeWelcome(packet->data, packet->dataLength)) {
            joined = true;
            FinishJoin(JoinResult::Joined, {welcome->own, welcome->host});
        } else if (const std::optional<JoinResult> refusal = DecodeRefusal(packet->data, packet->dataLength)) {
            FinishJoin(*refusal);
        }
        return;
    }
    if (channel > static_cast<uint8_t>(Channel::Voice)) return;
    NetEvent event;
    event.kind = NetEvent::Kind::Received;
    {
        std::lock_guard<std::mutex> guard(mutex);
        event.player = joinAnswer.host;
    }
    event.channel = static_cast<Channel>(channel);
    event.data.assign(packet->data, packet->data + packet->dataLength);
    PushLimited(std::move(event));
}

void EnetTransport::Network::Handle(ENetEvent& event) {
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
        if (options.peerTimeoutMs != 0) enet_peer_timeout(event.peer, 32, options.peerTimeoutMs, options.peerTimeoutMs);
        if (!hosting) {
            // The hello waits for the host's challenge.
            if (event.peer != server) enet_peer_reset(event.peer);
        } else if (event.data != kConnectMagic) {
            enet_peer_reset(event.peer);
        } else {
            Accept(event.peer);
            SendChallenge(event.peer);
        }
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        if (hosting) {
            const auto found = peers.find(event.peer);
            if (found != peers.end()) HandleHostReceive(event.peer, found->second, event.packet, event.channelID);
        } else if (event.peer == server) {
            HandleClientReceive(event.packet, event.channelID);
        }
        enet_packet_destroy(event.packet);
        break;
    case ENET_EVENT_TYPE_DISCONNECT: {
        const Reason reason = event.data == kByeLeft ? Reason::Left : event.data == kByeRefused ? Reason::Refused
                                                                                                : Reason::TimedOut;
        if (hosting) {
            const auto found = peers.find(event.peer);
            Forget(event.peer, found != peers.end() && found->second.refused ? Reason::Refused : reason);
        } else if (event.peer == server) {
            server = nullptr;
            if (!joined) {
                FinishJoin(JoinResult::NoAnswer);
            } else {
                {
                    std::lock_guard<std::mutex> guard(mutex);
                    connected = false;
                }
                NetEvent terminated;
                terminated.kind = NetEvent::Kind::Terminated;
                terminated.reason = reason;
                Push(std::move(terminated));
            }
            joined = false;
        }
        break;
    }
    default:
        break;
    }
}

void EnetTransport::Network::Execute(Command& command) {
    switch (command.kind) {
    case Command::Kind::Send: {
        std::vector<ENetPeer*> to;
        if (!hosting) {
            if (server != nullptr && joined) to.push_back(server);
        } else if (command.to == 0) {
            for (const auto& [id, peer] : byId) to.push_back(peer);
        } else if (const auto found = byId.find(command.to); found != byId.end()) {
            to.push_back(found->second);
        }
        if (to.empty()) break;
        ENetPacket* packet = MakePacket(command.data.data(), command.data.size(), command.channel);
        for (ENetPeer* peer : to) enet_peer_send(peer, static_cast<uint8_t>(command.channel), packet);
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
        break;
    }
    case Command::Kind::Disconnect:
        if (const auto found = byId.find(command.to); found != byId.end()) {
            peers[found->second].refused = true;
            enet_peer_disconnect_later(found->second, kByeRefused);
        }
        break;
    case Command::Kind::Connect: {
        ENetAddress address{};
        if (server != nullptr || !ResolveAddress(command.address, command.port, address)) {
            FinishJoin(JoinResult::Failed);
            break;
        }
        server = enet_host_connect(host, &address, kChannelCount, kConnectMagic);
        helloSent = false;
        if (server == nullptr) FinishJoin(JoinResult::Failed);
        break;
    }
    case Command::Kind::AbortJoin:
        if (server != nullptr && !joined) {
            enet_peer_reset(server);
            server = nullptr;
        }
        break;
    case Command::Kind::Search: {
        searchTargets.clear();
        searchApplication = command.application;
        ENetAddress address{};
        if (command.address.empty()) {
            enet_socket_set_option(host->socket, ENET_SOCKOPT_BROADCAST, 1);
            address.host = ENET_HOST_BROADCAST;
            address.port = kDefaultPort;
            searchTargets.push_back(address);
            if (ResolveAddress("127.0.0.1", kDefaultPort, address)) searchTargets.push_back(address);
        } else if (ResolveAddress(command.address, command.port, address)) {
            searchTargets.push_back(address);
        }
        searchTries = searchTargets.empty() ? 0 : kSearchTries;
        nonce = static_cast<uint32_t>(Clock::now().time_since_epoch().count()) ^ 0x5A5A5A5A;
        nextSearch = Clock::now();
        break;
    }
    case Command::Kind::CancelSearch:
        searchTries = 0;
        break;
    }
}

void EnetTransport::Network::Tick() {
    const Clock::time_point now = Clock::now();
    if (searchTries > 0 && now >= nextSearch) {
        --searchTries;
        nextSearch = now + kSearchInterval;
        SearchRequest request;
        request.application = searchApplication;
        request.nonce = nonce;
        const std::vector<uint8_t> bytes = EncodeSearchRequest(request);
        for (const ENetAddress& target : searchTargets) SendRaw(host, target, bytes);
        // The last answers may come shortly after the last request: keep listening a while.
        if (searchTries == 0) {
            searchTries = -1;
        }
    } else if (searchTries < 0 && now >= nextSearch) {
        searchTries = 0;
    }
    std::vector<ENetPeer*> late;
    for (const auto& [peer, state] : peers) {
        if (state.id == 0 && now >= state.helloDeadline) late.push_back(peer);
    }
    for (ENetPeer* peer : late) DropHandshake(peer);
}

void EnetTransport::Network::CloseGracefully() {
    if (hosting) {
        for (const auto& [peer, ps] : peers) enet_peer_disconnect_later(peer, kByeLeft);
    } else if (server != nullptr) {
        enet_peer_disconnect_later(server, kByeLeft);
    }
    const Clock::time_point deadline = Clock::now() + kCloseWait;
    ENetEvent event;
    while (AnyPeerActive(host) && Clock::now() < deadline) {
        if (enet_host_service(host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        }
    }
}

EnetTransport::EnetTransport(EnetOptions options) : m_options(std::move(options)) { InitializeEnet(); }

EnetTransport::~EnetTransport() { Close(); }

bool EnetTransport::Start(bool hosting, const HostOptions* options) {
    auto net = std::make_unique<Network>();
    net->options = m_options;
    net->hosting = hosting;
    if (hosting) {
        ENetAddress address{};
        const uint16_t port = options->port < 0 ? kDefaultPort : static_cast<uint16_t>(options->port);
        if (options->port > 65535 || !ResolveAddress(m_options.bindAddress, port, address)) return false;
        const int32_t maxPlayers = std::clamp(options->maxPlayers, 1, kPlayersLimit);
        net->host = enet_host_create(&address, static_cast<size_t>(maxPlayers) + kHandshakeSlots, kChannelCount, 0, 0);
        if (net->host == nullptr) return false;
        net->state.application = options->application;
        net->state.instance = NewGuid();
        net->hostPlayer = NewPlayerId();
        net->state.maxPlayers = maxPlayers;
        net->hostPlays = options->hostPlays;
        net->state.currentPlayers = options->hostPlays ? 1 : 0;
        net->hasPassword = options->hasPassword;
        net->state.hasPassword = options->hasPassword;
        if (options->hasPassword) {
            const std::optional<PasswordKey> key = MakePasswordKey(net->state.instance, options->password);
            if (!key) {
                enet_host_destroy(net->host);
                return false;
            }
            net->state.passwordKey = *key;
        }
        net->name = CleanName(options->name.data(), options->name.size());
        net->appData.assign(options->appData.begin(),
                            options->appData.begin() + static_cast<ptrdiff_t>(std::min(options->appData.size(), kAppDataLimit)));
    } else {
        net->host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
        if (net->host == nullptr) return false;
    }
    net->host->maximumPacketSize = kPacketLimit;
    net->host->maximumWaitingData = kWaitingDataLimit;
    net->host->intercept = Intercept;
    ENetAddress bound{};
    if (enet_socket_get_address(net->host->socket, &bound) == 0) m_port = bound.port;
    m_net = std::move(net);
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void EnetTransport::Run() {
    Network& net = *m_net;
    tl_network = &net;
    ENetEvent event;
    while (!m_stop) {
        std::deque<Command> commands;
        {
            std::lock_guard<std::mutex> guard(net.mutex);
            commands.swap(net.outbox);
        }
        for (Command& command : commands) net.Execute(command);
        int result = enet_host_service(net.host, &event, 5);
        while (result > 0) {
            net.Handle(event);
            result = enet_host_check_events(net.host, &event);
        }
        net.Tick();
    }
    if (m_graceful) {
        std::deque<Command> commands;
        {
            std::lock_guard<std::mutex> guard(net.mutex);
            commands.swap(net.outbox);
        }
        for (Command& command : commands) net.Execute(command);
        net.CloseGracefully();
    }
    enet_host_destroy(net.host);
    net.host = nullptr;
    tl_network = nullptr;
}

void EnetTransport::Stop(bool graceful) {
    if (!m_net) return;
    m_graceful = graceful;
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    m_net.reset();
    m_port = 0;
}

bool EnetTransport::Host(const HostOptions& options, PlayerId& hostPlayer) {
    if (m_net || !Start(true, &options)) return false;
    hostPlayer = m_net->hostPlayer;
    return true;
}

uint16_t EnetTransport::GetPort() const { return m_port; }

bool EnetTransport::Search(const Guid& application, const std::string& address, uint16_t port) {
    if (!m_net && !Start(false, nullptr)) return false;
    if (m_net->hosting) return false;
    Command command;
    command.kind = Command::Kind::Search;
    command.address = address;
    command.port = port;
    command.application = application;
    std::lock_guard<std::mutex> guard(m_net->mutex);
    m_net->outbox.push_back(std::move(command));
    return true;
}

void EnetTransport::CancelSearch() {
    if (!m_net || m_net->hosting) return;
    Command command;
    command.kind = Command::Kind::CancelSearch;
    std::lock_guard<std::mutex> guard(m_net->mutex);
    m_net->outbox.push_back(std::move(command));
}

JoinResult EnetTransport::Join(const JoinRequest& request, JoinAnswer& answer) {
    if (!m_net && !Start(false, nullptr)) return JoinResult::Failed;
    Network& net = *m_net;
    if (net.hosting) return JoinResult::Failed;
    std::unique_lock<std::mutex> lock(net.mutex);
    if (net.joinPending || net.connected) return JoinResult::Failed;
    net.join = request;  // read by the network thread only after the command
    net.join.password.clear();
    net.joinKey.reset();
    if (!request.password.empty()) {
        net.joinKey = MakePasswordKey(request.instance, request.password);
        if (!net.joinKey) return JoinResult::Failed;
    }
    net.joinPending = true;
    Command command;
    command.kind = Command::Kind::Connect;
    command.address = request.address;
    command.port = request.port;
    net.outbox.push_back(std::move(command));
    if (!net.joinDone.wait_for(lock, std::chrono::milliseconds(kJoinTimeoutMs), [&] { return !net.joinPending; })) {
        net.joinPending = false;
        Command abort;
        abort.kind = Command::Kind::AbortJoin;
        net.outbox.push_back(std::move(abort));
        return JoinResult::NoAnswer;
    }
    answer = net.joinAnswer;
    return net.joinResult;
}

bool EnetTransport::Send(PlayerId to, const void* data, size_t size, Channel channel) {
    if (!m_net || data == nullptr || size == 0 || size > kPacketLimit) return false;
    std::lock_guard<std::mutex> guard(m_net->mutex);
    if (m_net->hosting ? (to != 0 && m_net->players.count(to) == 0) : !m_net->connected) return false;
    Command command;
    command.kind = Command::Kind::Send;
    command.to = to;
    command.channel = channel;
    command.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    m_net->outbox.push_back(std::move(command));
    return true;
}

void EnetTransport::Disconnect(PlayerId player) {
    if (!m_net || !m_net->hosting) return;
    Command command;
    command.kind = Command::Kind::Disconnect;
    command.to = player;
    std::lock_guard<std::mutex> guard(m_net->mutex);
    m_net->outbox.push_back(std::move(command));
}

void EnetTransport::Close() { Stop(true); }

void EnetTransport::Abandon() { Stop(false); }

bool EnetTransport::Poll(NetEvent& event) {
    if (!m_net) return false;
    std::lock_guard<std::mutex> guard(m_net->mutex);
    if (m_net->inbox.empty()) return false;
    event = std::move(m_net->inbox.front());
    m_net->inbox.pop_front();
    if (m_net->hosting && event.kind == NetEvent::Kind::Received) {
        const auto found = m_net->waiting.find(event.player);
        if (found != m_net->waiting.end() && --found->second == 0) m_net->waiting.erase(found);
    }
    return true;
}

}  // namespace platform::net

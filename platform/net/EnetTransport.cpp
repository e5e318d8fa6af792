#include "platform/net/EnetTransport.h"

#include <enet/enet.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "platform/net/ControlMessages.h"
#include "platform/net/DemandWeights.h"
#include "platform/net/PasswordProof.h"

namespace platform::net {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr uint8_t kChannelCount = 4;  // reliable, sequenced, voice, control
constexpr uint8_t kControlChannel = 3;
// The data of our disconnects: the connection's join ticket, its low two bits the reason. ENet
// takes a disconnect that names no more than the peer's address, index and a 2-bit session, all
// of which a forger may know; only the two ends have seen the ticket.
constexpr uint32_t kByeLeft = 1, kByeRefused = 2, kByeReasons = 3;
uint32_t Bye(uint32_t ticket, uint32_t reason) { return (ticket & ~kByeReasons) | reason; }
bool IsOwnBye(uint32_t data, uint32_t ticket) { return (data & ~kByeReasons) == (ticket & ~kByeReasons); }
constexpr auto kHelloTimeout = 5s;
constexpr auto kCloseWait = 1s;
constexpr auto kSearchInterval = 1s;
constexpr int kSearchTries = 5;
// A joiner asks for its ticket this often until the host answers. A ticket holds for one or two
// of the host's ticket periods.
constexpr auto kTicketInterval = 250ms;
constexpr auto kTicketPeriod = 10s;
constexpr size_t kWaitingDataLimit = 64 * 1024;
// Each player's own share of the host's inbox: messages and bytes waiting for the application.
// Only a player that fills its own share is turned out, whatever the others send.
constexpr size_t kInboxShareBytes = 2 * 1024 * 1024;
constexpr int32_t kPlayersLimit = 64;
// Connections that have not said hello yet: one at a time from one sender (address and port,
// whose ticket it shows), at most this many from one address (players behind one router share
// it), and beside the players' own slots the host keeps this many for them.
constexpr size_t kHandshakesPerAddress = 8;
constexpr size_t kHandshakeSlots = 8;
// Each request for a handshake weighs on its sender and on its address (once, wherever its
// weight is kept: ENet sends it again until answered; see DemandWeights.h); once a player is
// welcomed, its sender's requests, its own tries, are taken off both again. An address weighs
// for one of its senders at most kHandshakesPerAddress times that sender's own weight, so that
// a player beside a flooder does not weigh as the flooder. Where room must be made, a handshake
// gives way to a newcomer from another address that weighs at least one request less than its
// own, counting each kDemandAge of its wait as a request more; or to one from its own address
// whose sender weighs so much less, counting each kNeighbourDemandAge (a flood's senders at one
// address give way to each other no sooner than its handshakes run out of time). An honest
// player's handshake, its own request against a newcomer's at least, so lasts half a
// kDemandAge or more (see kStaggerSpan): time to answer ENet's verify step. Once it has answered,
// its wait counts only from kHelloWait on: time to say hello, which a player does one round
// trip later.
constexpr auto kDemandAge = 1s;
// Each handshake counts its wait from a moment drawn at random up to kStaggerSpan before it was
// taken: a burst of them (a flood fills every room it is given at once) comes to its end one
// after another, so that a newcomer's request, and ENet's resends of it, meet some handshake
// near its end whenever they come, not only in the moment a burst ends together.
constexpr auto kStaggerSpan = std::chrono::milliseconds(kDemandAge) / 2;
constexpr auto kNeighbourDemandAge = kHelloTimeout;
constexpr auto kHelloWait = 2s;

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
    uint32_t address = 0;  // the connection's host address (ENet's order)
    uint16_t port = 0;
    uint32_t ticket = 0;   // the join ticket it connected with
    bool verified = false;  // it answered the host's verify step
    Clock::time_point admitted;
    Clock::time_point helloDeadline;
    double credit = 0;  // the packets it may send now (see PacketCredit)
    Clock::time_point credited;
    bool refused = false;
    Challenge challenge{};  // what its hello's password proof answers
};

// A player's messages and bytes in the host's inbox.
struct InboxShare {
    size_t messages = 0;
    size_t bytes = 0;
};

// What a connection request asks, read from ENet's connect command.
struct ConnectRequest {
    uint32_t connectId = 0;
    uint32_t data = 0;  // the join ticket
};

void InitializeEnet() {
    static const bool ready = [] {
        if (sodium_init() < 0 || enet_initialize() != 0) return false;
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

// The peer an ENet datagram names: the low twelve bits of the header's first field, in network
// order (ENET_PROTOCOL_MAXIMUM_PEER_ID for a new connection).
uint32_t PeerIndexOf(const uint8_t* data, size_t size) {
    return size >= 2 ? (uint32_t(data[0]) << 8 | data[1]) & 0x0FFFu : ENET_PROTOCOL_MAXIMUM_PEER_ID + 1;
}

// Whether a datagram asks for a new connection.
bool IsConnectRequest(const uint8_t* data, size_t size) { return PeerIndexOf(data, size) == ENET_PROTOCOL_MAXIMUM_PEER_ID; }

// The size of an ENet datagram's header with its checksum, 0 when it is compressed (this host
// takes no compression) or too short.
size_t EnetHeaderSize(const uint8_t* data, size_t size) {
    if (size < 2 || (data[0] & (ENET_PROTOCOL_HEADER_FLAG_COMPRESSED >> 8)) != 0) return 0;
    const size_t header = ((data[0] & (ENET_PROTOCOL_HEADER_FLAG_SENT_TIME >> 8)) != 0 ? 4 : 2) + sizeof(enet_uint32);
    return size >= header ? header : 0;
}

// The commands of an ENet datagram as ENet reads them, up to the first it would not take; false
// from visit stops the walk. Gives false when stopped.
template <typename Visit>
bool ForEachCommand(const uint8_t* data, size_t size, Visit visit) {
    size_t at = EnetHeaderSize(data, size);
    if (at == 0) return true;
    while (at + sizeof(ENetProtocolCommandHeader) <= size) {
        const uint8_t number = data[at] & ENET_PROTOCOL_COMMAND_MASK;
        const size_t fixed = number < ENET_PROTOCOL_COMMAND_COUNT ? enet_protocol_command_size(number) : 0;
        if (fixed == 0 || at + fixed > size) break;
        ENetProtocol command{};
        std::memcpy(&command, data + at, std::min(fixed, sizeof command));
        if (!visit(number, command)) return false;
        size_t payload = 0;
        switch (number) {
        case ENET_PROTOCOL_COMMAND_SEND_RELIABLE: payload = ENET_NET_TO_HOST_16(command.sendReliable.dataLength); break;
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE: payload = ENET_NET_TO_HOST_16(command.sendUnreliable.dataLength); break;
        case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED: payload = ENET_NET_TO_HOST_16(command.sendUnsequenced.dataLength); break;
        case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
            payload = ENET_NET_TO_HOST_16(command.sendFragment.dataLength);
            break;
        default: break;
        }
        at += fixed + payload;
    }
    return true;
}

// A connection request's first command, when it is ENet's connect.
std::optional<ConnectRequest> ReadConnectRequest(const uint8_t* data, size_t size) {
    std::optional<ConnectRequest> request;
    ForEachCommand(data, size, [&](uint8_t number, const ENetProtocol& command) {
        if (number == ENET_PROTOCOL_COMMAND_CONNECT) {
            request = ConnectRequest{ENET_NET_TO_HOST_32(command.connect.connectID), ENET_NET_TO_HOST_32(command.connect.data)};
        }
        return false;
    });
    return request;
}

// Whether a datagram carries a disconnect whose data is not the connection's own bye.
bool CarriesStrangeBye(const uint8_t* data, size_t size, uint32_t ticket) {
    return !ForEachCommand(data, size, [&](uint8_t number, const ENetProtocol& command) {
        return number != ENET_PROTOCOL_COMMAND_DISCONNECT || IsOwnBye(ENET_NET_TO_HOST_32(command.disconnect.data), ticket);
    });
}

ENetPeer* FreeSlot(ENetHost* host) {
    for (size_t i = 0; i < host->peerCount; ++i) {
        if (host->peers[i].state == ENET_PEER_STATE_DISCONNECTED) return &host->peers[i];
    }
    return nullptr;
}

bool SameAddress(const ENetAddress& a, const ENetAddress& b) { return a.host == b.host && a.port == b.port; }

uint64_t SenderKey(uint32_t address, uint16_t port) { return uint64_t(address) << 16 | port; }

uint32_t RandomWord() {
    uint32_t word = 0;
    randombytes_buf(&word, sizeof word);
    return word;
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
    // Connections, from the request that ENet is about to take on: a request is let through
    // only with a ticket, and only into the slot ENet gives it.
    std::map<ENetPeer*, PeerState> peers;
    std::map<PlayerId, ENetPeer*> byId;
    uint64_t arrivals = 0;
    std::array<uint8_t, crypto_shorthash_KEYBYTES> ticketKey{};
    DemandWeights senderDemand;
    DemandWeights addressDemand;
    WeighedRequests weighedRequests;
    Clock::time_point nextDemandSweep;

    // Joining: first the ticket, then the connection.
    ENetPeer* server = nullptr;
    JoinRequest join;  // without the password: the key drawn from it proves it in the hello
    std::optional<PasswordKey> joinKey;
    bool helloSent = false;
    bool joined = false;
    ENetAddress joinTarget{};
    bool askingTicket = false;
    uint32_t ticketNonce = 0;
    uint32_t joinTicket = 0;
    Clock::time_point nextTicketAsk;

    // Searching.
    Guid searchApplication;
    std::vector<ENetAddress> searchTargets;
    bool searchNamed = false;  // searchTargets holds the one host the search names
    int searchTries = 0;
    Clock::time_point nextSearch;
    uint32_t nonce = 0;

    // Shared with the application thread, under the mutex.
    std::mutex mutex;
    std::condition_variable joinDone;
    std::deque<Command> outbox;
    std::deque<NetEvent> inbox;
    std::map<PlayerId, InboxShare> waiting;  // host: each player's messages in the inbox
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
    // Host: a player's message, within the player's own share of the inbox. False when the
    // share is full: the player's waiting messages go, this one too, and it is to be turned out.
    bool PushFromPlayer(NetEvent event);
    void FinishJoin(JoinResult result, const JoinAnswer& answer = {}) {
        std::lock_guard<std::mutex> guard(mutex);
        if (!joinPending) return;
        joinPending = false;
        joinResult = result;
        joinAnswer = answer;
        connected = result == JoinResult::Joined;
        joinDone.notify_all();
    }

    // Intercepted raw datagrams: search and ticket requests (host) and answers (client).
    void TakeDatagram(const ENetAddress& from, const uint8_t* data, size_t size);
    void AnswerSearch(const ENetAddress& from, const SearchRequest& request);
    void TakeTicket(const ENetAddress& from, const TicketAnswer& answer);
    uint32_t TicketFor(const ENetAddress& address, int64_t period) const;
    bool IsTicket(const ENetAddress& address, uint32_t ticket) const;
    // Host: whether ENet may take a connection request; makes room for it when so.
    bool AdmitConnect(const ENetAddress& from, const uint8_t* data, size_t size);
    // Whether a datagram would end a connection with a disconnect that did not come from the
    // other end.
    bool IsForgedDisconnect(const ENetAddress& from, const uint8_t* data, size_t size) const;
    void Handle(ENetEvent& event);
    void HandleHostReceive(ENetPeer* peer, PeerState& peerState, ENetPacket* packet, uint8_t channel);
    void HandleClientReceive(ENetPacket* packet, uint8_t channel);
    void Execute(Command& command);
    void Refuse(ENetPeer* peer);
    // Host: the most a player may send at once. Its credit fills at packetsPerSecond up to as
    // much as it may send in the longest silence its link lives through (ENet's timeout, a
    // second at least): what a pause in the link held back arrives at once, and is no flood.
    double PacketCredit() const {
        const uint32_t silenceMs = options.peerTimeoutMs != 0 ? options.peerTimeoutMs : uint32_t(ENET_PEER_TIMEOUT_MAXIMUM);
        return double(options.packetsPerSecond) * std::max(silenceMs, 1000u) / 1000.0;
    }
    void Forget(ENetPeer* peer, Reason reason);
    void Accept(ENetPeer* peer, uint32_t ticket);
    void SendChallenge(ENetPeer* peer);
    void SendHello(const Challenge& challenge);
    // Connections from an address that have not been welcomed.
    size_t HandshakesFrom(uint32_t address) const;
    // Whether the sender (address and port) has one.
    bool HasHandshake(const ENetAddress& from) const;
    // The handshake that gives way to a newcomer from `from` whose sender and address weigh
    // what is given (one from its own address only, when `ownAddress`): of those that weigh a
    // request more than the newcomer (see kDemandAge), the one weighing the most, the oldest
    // among equals; null when none does.
    ENetPeer* OutweighedHandshake(const ENetAddress& from, double sender, double address, bool ownAddress,
                                  Clock::time_point now) const;
    void DropHandshake(ENetPeer* peer);
    void Tick();
    void CloseGracefully();
};

namespace {
thread_local EnetTransport::Network* tl_network = nullptr;

int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent*) {
    EnetTransport::Network* net = tl_network;
    if (net == nullptr) return 0;
    const ENetAddress& from = host->receivedAddress;
    const uint8_t* data = host->receivedData;
    const size_t size = host->receivedDataLength;
    if (ControlTypeOf(data, size)) {
        net->TakeDatagram(from, data, size);
        return 1;
    }
    // A client takes no connection it did not make: a stranger's would hold its one slot.
    if (IsConnectRequest(data, size)) return net->hosting && net->AdmitConnect(from, data, size) ? 0 : 1;
    return net->IsForgedDisconnect(from, data, size) ? 1 : 0;
}
}  // namespace

void EnetTransport::Network::TakeDatagram(const ENetAddress& from, const uint8_t* data, size_t size) {
    if (hosting) {
        // Every well-formed request is answered, with a datagram no larger than it: a forger
        // gains nothing, and no budget that forged requests could spend stands between an honest
        // asker and its answer.
        if (const std::optional<SearchRequest> request = DecodeSearchRequest(data, size)) {
            AnswerSearch(from, *request);
        } else if (const std::optional<TicketRequest> ticket = DecodeTicketRequest(data, size)) {
            SendRaw(host, from, EncodeTicketAnswer({ticket->nonce, TicketFor(from, Clock::now().time_since_epoch() / kTicketPeriod)}));
        }
        return;
    }
    if (const std::optional<TicketAnswer> ticket = DecodeTicketAnswer(data, size)) {
        TakeTicket(from, *ticket);
        return;
    }
    const std::optional<SearchAnswer> answer = DecodeSearchAnswer(data, size);
    if (!answer || answer->application != searchApplication || answer->nonce != nonce || searchTries == 0) return;
    NetEvent event;
    event.kind = NetEvent::Kind::SessionFound;
    event.session.instance = answer->instance;
    event.session.address = AddressText(from);
    event.session.port = from.port;
    event.session.fromNamedHost = searchNamed && SameAddress(from, searchTargets.front());
    event.session.maxPlayers = answer->maxPlayers;
    event.session.currentPlayers = answer->currentPlayers;
    event.session.hasPassword = answer->hasPassword;
    event.session.name = answer->name;
    event.session.appData = answer->appData;
    PushLimited(std::move(event));
}

void EnetTransport::Network::AnswerSearch(const ENetAddress& from, const SearchRequest& request) {
    if (request.application != state.application) return;
    SearchAnswer answer;
    answer.application = state.application;
    answer.instance = state.instance;
    answer.nonce = request.nonce;
    answer.maxPlayers = state.maxPlayers;
    answer.currentPlayers = state.currentPlayers;
    answer.hasPassword = hasPassword;
    answer.name = name;
    answer.appData = appData;
    SendRaw(host, from, EncodeSearchAnswer(answer));
}

void EnetTransport::Network::TakeTicket(const ENetAddress& from, const TicketAnswer& answer) {
    if (!askingTicket || answer.nonce != ticketNonce || !SameAddress(from, joinTarget)) return;
    askingTicket = false;
    joinTicket = answer.ticket;
    helloSent = false;
    server = enet_host_connect(host, &joinTarget, kChannelCount, answer.ticket);
    if (server == nullptr) FinishJoin(JoinResult::Failed);
}

uint32_t EnetTransport::Network::TicketFor(const ENetAddress& address, int64_t period) const {
    uint8_t message[14];
    std::memcpy(message, &address.host, 4);
    std::memcpy(message + 4, &address.port, 2);
    std::memcpy(message + 6, &period, 8);
    uint8_t hash[crypto_shorthash_BYTES];
    crypto_shorthash(hash, message, sizeof message, ticketKey.data());
    uint32_t ticket = 0;
    std::memcpy(&ticket, hash, sizeof ticket);
    return ticket;
}

bool EnetTransport::Network::IsTicket(const ENetAddress& address, uint32_t ticket) const {
    const int64_t period = Clock::now().time_since_epoch() / kTicketPeriod;
    return ticket == TicketFor(address, period) || ticket == TicketFor(address, period - 1);
}

// Half-open connections hold ENet's peers until they time out, so a request gets a peer only
// when its sender showed it receives at its address (the ticket). A sender gets one handshake at
// a time and an address a few; a request beyond them, or with no peer left, waits for ENet to
// send it again unless a handshake gives way to it (see kDemandAge). Every such request weighs,
// so a flood outweighs the player it would keep out, whether from many addresses or from many
// ports of the player's own, and its own requests mostly wait without a peer.
bool EnetTransport::Network::AdmitConnect(const ENetAddress& from, const uint8_t* data, size_t size) {
    const std::optional<ConnectRequest> request = ReadConnectRequest(data, size);
    if (!request || !IsTicket(from, request->data)) return false;
    for (size_t i = 0; i < host->peerCount; ++i) {
        const ENetPeer& peer = host->peers[i];
        // ENet's own resend of a request it already took.
        if (peer.state != ENET_PEER_STATE_DISCONNECTED && SameAddress(peer.address, from) && peer.connectID == request->connectId) {
            return true;
        }
    }
    const Clock::time_point now = Clock::now();
    const uint64_t key = SenderKey(from.host, from.port);
    const double added = weighedRequests.Weighed(key, request->connectId) ? 0.0 : 1.0;
    const double sender = senderDemand.Add(key, now, added);
    const double address = std::min(addressDemand.Add(from.host, now, added), sender * kHandshakesPerAddress);
    if (HasHandshake(from)) return false;
    const bool addressFull = HandshakesFrom(from.host) >= kHandshakesPerAddress;
    if (addressFull || FreeSlot(host) == nullptr) {
        ENetPeer* outweighed = OutweighedHandshake(from, sender, address, addressFull, now);
        if (outweighed == nullptr) return false;
        DropHandshake(outweighed);
    }
    ENetPeer* slot = FreeSlot(host);  // the peer ENet takes for it
    if (slot == nullptr) return false;
    PeerState ps;
    ps.arrival = ++arrivals;
    ps.address = from.host;
    ps.port = from.port;
    ps.ticket = request->data;
    ps.admitted = now - std::chrono::milliseconds(RandomWord() % uint32_t(kStaggerSpan.count()));
    ps.helloDeadline = now + kHelloTimeout;
    peers[slot] = ps;
    return true;
}

bool EnetTransport::Network::IsForgedDisconnect(const ENetAddress& from, const uint8_t* data, size_t size) const {
    const uint32_t index = PeerIndexOf(data, size);
    if (index >= host->peerCount) return false;
    ENetPeer* peer = &host->peers[index];
    if (!SameAddress(peer->address, from)) return false;  // ENet drops it anyway
    if (!hosting) return peer == server && CarriesStrangeBye(data, size, joinTicket);
    const auto found = peers.find(peer);
    return found != peers.end() && CarriesStrangeBye(data, size, found->second.ticket);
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

// A new connection, admitted with its ticket, waits for its hello.
void EnetTransport::Network::Accept(ENetPeer* peer, uint32_t ticket) {
    const auto found = peers.find(peer);
    if (found == peers.end() || found->second.ticket != ticket || found->second.address != peer->address.host) {
        DropHandshake(peer);
        return;
    }
    found->second.verified = true;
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
    for (const auto& [peer, state] : peers) count += state.id == 0 && state.address == address ? 1 : 0;
    return count;
}

bool EnetTransport::Network::HasHandshake(const ENetAddress& from) const {
    for (const auto& [peer, state] : peers) {
        if (state.id == 0 && state.address == from.host && state.port == from.port) return true;
    }
    return false;
}

ENetPeer* EnetTransport::Network::OutweighedHandshake(const ENetAddress& from, double sender, double address,
                                                     bool ownAddress, Clock::time_point now) const {
    ENetPeer* outweighed = nullptr;
    double most = 0;
    uint64_t arrival = 0;
    for (const auto& [peer, state] : peers) {
        if (state.id != 0 || (ownAddress && state.address != from.host)) continue;
        // From the newcomer's own address, sender against sender; else address against address.
        const bool neighbour = state.address == from.host;
        const double senderWeight = senderDemand.WeightOf(SenderKey(state.address, state.port), now);
        const double weight =
            neighbour ? senderWeight : std::min(addressDemand.WeightOf(state.address, now), senderWeight * kHandshakesPerAddress);
        const Clock::duration waited = state.verified ? std::max(now - state.admitted - kHelloWait, Clock::duration::zero())
                                                      : now - state.admitted;
        const double excess = weight + std::chrono::duration<double>(waited) / (neighbour ? kNeighbourDemandAge : kDemandAge) -
                              (neighbour ? sender : address);
        if (excess < 1.0) continue;
        if (outweighed == nullptr || excess > most || (excess == most && state.arrival < arrival)) {
            outweighed = peer, most = excess, arrival = state.arrival;
        }
    }
    return outweighed;
}

void EnetTransport::Network::DropHandshake(ENetPeer* peer) {
    if (peer == nullptr) return;
    if (peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_reset(peer);
    peers.erase(peer);
}

void EnetTransport::Network::Refuse(ENetPeer* peer) {
    const auto found = peers.find(peer);
    enet_peer_disconnect_now(peer, Bye(found != peers.end() ? found->second.ticket : 0, kByeRefused));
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
            enet_peer_disconnect_later(peer, Bye(ps.ticket, kByeRefused));
            ps.refused = true;
            return;
        }
        ps.id = NewPlayerId();
        byId[ps.id] = peer;
        ps.credit = options.packetsPerSecond;
        ps.credited = Clock::now();
        // A sender that became a player weighs nothing: its requests were its own tries.
        const Clock::time_point now = Clock::now();
        const uint64_t sender = SenderKey(ps.address, ps.port);
        const double tries = senderDemand.WeightOf(sender, now);
        senderDemand.TakeOff(sender, now, tries);
        addressDemand.TakeOff(ps.address, now, tries);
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
        event.address = AddressText(peer->address);
        Push(std::move(event));
        return;
    }
    const Clock::time_point now = Clock::now();
    ps.credit = std::min(ps.credit + options.packetsPerSecond * std::chrono::duration<double>(now - ps.credited).count(),
                         PacketCredit());
    ps.credited = now;
    if (ps.credit < 1.0) {
        Refuse(peer);
        return;
    }
    ps.credit -= 1.0;
    if (channel > static_cast<uint8_t>(Channel::Voice)) return;
    NetEvent event;
    event.kind = NetEvent::Kind::Received;
    event.player = ps.id;
    event.channel = static_cast<Channel>(channel);
    event.data.assign(packet->data, packet->data + packet->dataLength);
    if (!PushFromPlayer(std::move(event))) Refuse(peer);
}

bool EnetTransport::Network::PushFromPlayer(NetEvent event) {
    std::lock_guard<std::mutex> guard(mutex);
    InboxShare& share = waiting[event.player];
    if (share.messages >= kInboxLimit || share.bytes + event.data.size() > kInboxShareBytes) {
        const PlayerId flooder = event.player;
        std::erase_if(inbox, [&](const NetEvent& e) { return e.kind == NetEvent::Kind::Received && e.player == flooder; });
        waiting.erase(flooder);
        return false;
    }
    ++share.messages;
    share.bytes += event.data.size();
    inbox.push_back(std::move(event));
    return true;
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
        } else {
            Accept(event.peer, event.data);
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
        const uint32_t bye = event.data & kByeReasons;
        const Reason reason = bye == kByeLeft ? Reason::Left : bye == kByeRefused ? Reason::Refused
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
            PeerState& ps = peers[found->second];
            ps.refused = true;
            enet_peer_disconnect_later(found->second, Bye(ps.ticket, kByeRefused));
        }
        break;
    case Command::Kind::Connect: {
        ENetAddress address{};
        if (server != nullptr || askingTicket || !ResolveAddress(command.address, command.port, address)) {
            FinishJoin(JoinResult::Failed);
            break;
        }
        joinTarget = address;
        askingTicket = true;
        ticketNonce = RandomWord();
        nextTicketAsk = Clock::now();
        break;
    }
    case Command::Kind::AbortJoin:
        askingTicket = false;
        if (server != nullptr && !joined) {
            enet_peer_reset(server);
            server = nullptr;
        }
        break;
    case Command::Kind::Search: {
        searchTargets.clear();
        searchNamed = !command.address.empty();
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
    if (askingTicket && now >= nextTicketAsk) {
        nextTicketAsk = now + kTicketInterval;
        SendRaw(host, joinTarget, EncodeTicketRequest({ticketNonce}));
    }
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
    // Handshakes past their time, and requests that ENet let go of or never took.
    std::vector<ENetPeer*> late;
    for (const auto& [peer, state] : peers) {
        if (state.id == 0 && (now >= state.helloDeadline || peer->state == ENET_PEER_STATE_DISCONNECTED)) late.push_back(peer);
    }
    for (ENetPeer* peer : late) DropHandshake(peer);
    if (hosting && now >= nextDemandSweep) {
        nextDemandSweep = now + 1s;
        senderDemand.Sweep(now);
        addressDemand.Sweep(now);
    }
}

void EnetTransport::Network::CloseGracefully() {
    if (hosting) {
        for (const auto& [peer, ps] : peers) enet_peer_disconnect_later(peer, Bye(ps.ticket, kByeLeft));
    } else if (server != nullptr) {
        enet_peer_disconnect_later(server, Bye(joinTicket, kByeLeft));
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
        randombytes_buf(net->ticketKey.data(), net->ticketKey.size());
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
        net->name = CleanSessionName(options->name.data(), options->name.size());
        net->appData.assign(options->appData.begin(),
                            options->appData.begin() + static_cast<ptrdiff_t>(std::min(options->appData.size(), kAppDataLimit)));
    } else {
        // Bound at once (to any address, as the system would at the first send): its port is known.
        ENetAddress any{};
        any.host = ENET_HOST_ANY;
        net->host = enet_host_create(&any, 1, kChannelCount, 0, 0);
        if (net->host == nullptr) return false;
    }
    // Every datagram carries a checksum seeded with its connection's connectID, which only the two
    // ends have seen (ENet drops one that does not match): without it, anyone who guesses a
    // player's address, peer index and 2-bit session could send as that player, or past its rate
    // so that the host turns it out. ENet draws connectIDs from this seed (the host's address and
    // the time of day unless set), so it is drawn at random here.
    net->host->checksum = enet_crc32;
    net->host->randomSeed = RandomWord();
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
    // The key is drawn before the lock: its hashing takes a while, and the network thread goes on.
    std::optional<PasswordKey> key;
    if (!request.password.empty()) {
        key = MakePasswordKey(request.instance, request.password);
        if (!key) return JoinResult::Failed;
    }
    std::unique_lock<std::mutex> lock(net.mutex);
    if (net.joinPending || net.connected) return JoinResult::Failed;
    net.join = request;  // read by the network thread only after the command
    net.join.password.clear();
    net.joinKey = key;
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
        if (found != m_net->waiting.end()) {
            found->second.bytes -= std::min(found->second.bytes, event.data.size());
            if (--found->second.messages == 0) m_net->waiting.erase(found);
        }
    }
    return true;
}

}  // namespace platform::net

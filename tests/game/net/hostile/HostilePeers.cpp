/*
 * Plays clients, hosts and load makers against the game's session layer over loopback, some
 * through EnetTransport and some through bare ENet hosts that build their own traffic. A bare
 * client first gets a join ticket by a plain datagram, caught in its ENet intercept, and then
 * hands that number over as its connect data; the challenge and hello follow on channel 3. The
 * client and host objects have no thread of their own, so their state moves on while the caller
 * drains, services or pumps them. The two load makers run on their own threads from construction
 * until their destructors stop and join them.
 */
#include "HostilePeers.h"

#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "game/net/EngineMessages.h"
#include "game/net/SessionAppData.h"
#include "game/net/YPlaySession.h"
#include "platform/net/ControlMessages.h"

using namespace platform::net;

namespace {

EnetOptions Loopback() {
    EnetOptions options;
    options.bindAddress = "127.0.0.1";
    return options;
}

// Milliseconds on the steady clock, so a change of the wall clock can't stretch or cut a deadline.
// The values are good for differences, not as dates.
int64_t Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Nap() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// A bare ENet host that speaks as the game's own: four channels and ENet's checksum.
ENetHost* GameEnetHost(const ENetAddress* address, size_t peers) {
    // The two zeros leave bandwidth unlimited in both directions. The channels are numbered 0 to
    // 3, and the last one carries the control messages here.
    ENetHost* host = enet_host_create(address, peers, 4, 0, 0);
    // Both ends need the same checksum function, as ENet drops a datagram whose checksum doesn't
    // match.
    if (host != nullptr) host->checksum = enet_crc32;
    return host;
}

// The join tickets hosts gave each ENet host of this thread, caught in its intercept.
thread_local std::map<const ENetHost*, uint32_t> t_tickets;

// ENet calls this from enet_host_service for each datagram, before parsing it. Returning 1 marks
// the datagram as used up; 0 leaves it to ENet. It runs on the servicing thread, so the
// thread-local map needs no lock, but the ticket can be read on that thread only.
int ENET_CALLBACK CatchTicket(ENetHost* host, ENetEvent*) {
    const std::optional<TicketAnswer> answer = DecodeTicketAnswer(host->receivedData, host->receivedDataLength);
    if (!answer) return 0;
    t_tickets[host] = answer->ticket;
    return 1;
}

// Asks the host at 127.0.0.1:port for a join ticket; CatchTicket takes the answer.
void AskTicket(ENetHost* host, uint16_t port) {
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = port;
    const Bytes bytes = EncodeTicketRequest({});
    ENetBuffer buffer{const_cast<uint8_t*>(bytes.data()), bytes.size()};
    // Sent through the ENet host's own socket, so the answer comes back to the port that will
    // later connect and passes through its intercept.
    enet_socket_send(host->socket, &to, &buffer, 1);
}

}  // namespace

// Writes the low byte first whatever the machine's own order: 0x01020304 becomes 04 03 02 01. The
// four bytes must already exist, since the vector isn't grown.
void Put32(Bytes& bytes, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void Put16(Bytes& bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// A zeroed message with the id in its first two bytes, so size must be at least 2. Whatever the
// caller doesn't fill in stays zero.
Bytes Fixed(uint16_t id, size_t size) {
    Bytes bytes(size, 0);
    Put16(bytes, 0, id);
    return bytes;
}

// Sixteen bytes: id at 0, player at 4, squad at 8, slot at 12, with bytes 2 and 3 left zero. Squad
// and slot may be negative: -1 goes out as FF FF FF FF.
Bytes Seat(uint16_t id, uint32_t player, int32_t squad, int32_t slot) {
    Bytes bytes = Fixed(id, 16);
    Put32(bytes, 4, player);
    Put32(bytes, 8, static_cast<uint32_t>(squad));
    Put32(bytes, 12, static_cast<uint32_t>(slot));
    return bytes;
}

Bytes Flag(uint16_t id, uint32_t player, uint32_t value) {
    Bytes bytes = Fixed(id, 12);
    Put32(bytes, 4, player);
    Put32(bytes, 8, value);
    return bytes;
}

// Works on its own copy, so the caller's message stays whole. A smaller size cuts the tail and a
// larger one adds zeros: a 12-byte Flag cut to 11 loses the top byte of its value.
Bytes Resized(Bytes bytes, size_t size) {
    bytes.resize(size, 0);
    return bytes;
}

std::unique_ptr<EnetTransport> InboxHost(const char* name) {
    EnetOptions options = Loopback();
    options.packetsPerSecond = 1000000;
    auto host = std::make_unique<EnetTransport>(options);
    HostOptions hosted;
    hosted.application = kApplicationGuid;
    // Port 0 lets the system pick a free port, so several hosts can run side by side.
    hosted.port = 0;
    hosted.name = name;
    hosted.maxPlayers = 8;
    PlayerId hostId = 0;
    // If hosting fails, the transport is destroyed on return and the caller gets null.
    return host->Host(hosted, hostId) ? std::move(host) : nullptr;
}

// Returns the first session found within three seconds. A search that can't start and one that
// runs out of time both give a default SessionFound.
SessionFound FindSession(uint16_t port) {
    EnetTransport searcher(Loopback());
    if (!searcher.Search(kApplicationGuid, "127.0.0.1", port)) return {};
    const int64_t deadline = Now() + 3000;
    NetEvent event;
    while (Now() < deadline) {
        while (searcher.Poll(event)) {
            if (event.kind == NetEvent::Kind::SessionFound) return event.session;
        }
        Nap();
    }
    return {};
}

// Passes events to take until done() holds, then for 200 ms more, so that late events are still
// seen. It gives up after 20 seconds and doesn't report which way it ended; a caller that cares
// must check its condition again.
void TakeEventsUntil(platform::net::EnetTransport& host, const std::function<void(const platform::net::NetEvent&)>& take,
                     const std::function<bool()>& done) {
    const int64_t start = Now();
    // A settled of -1 means done() hasn't held yet. If it first holds 500 ms in, the loop ends at
    // about 700 ms; if at 19900 ms, the overall limit ends it at 20000.
    for (int64_t settled = -1; Now() - start < 20000 && (settled < 0 || Now() - settled < 200);) {
        platform::net::NetEvent event;
        while (host.Poll(event)) take(event);
        // Kept once set: done() isn't asked again, so a condition that later turns false doesn't
        // prolong the wait.
        if (settled < 0 && done()) settled = Now();
        Nap();
    }
}

HostileClient::HostileClient() : m_transport(Loopback()) {}

bool HostileClient::Join(uint16_t port, const char* name, const std::string& password) {
    // The join needs the session's instance, address and port, which the search supplies. Finding
    // nothing still leads to a join attempt, with default values in their place.
    const SessionFound found = FindSession(port);
    m_joined = m_transport.Join({kApplicationGuid, found.instance, found.address, found.port, name, password}, m_answer);
    return m_joined == JoinResult::Joined;
}

bool HostileClient::Send(const Bytes& bytes, Channel channel) {
    return m_transport.Send(0, bytes.data(), bytes.size(), channel);
}

// Empties the event queue and records both facts in one go, because a polled event is gone: asking
// for one of them must not lose the other. m_terminated stays set once seen.
void HostileClient::Drain() {
    NetEvent event;
    while (m_transport.Poll(event)) {
        if (event.kind == NetEvent::Kind::Terminated) m_terminated = true;
        if (event.kind == NetEvent::Kind::Received) ++m_received;
    }
}

bool HostileClient::IsTurnedOut() {
    Drain();
    return m_terminated;
}

size_t HostileClient::Received() {
    Drain();
    return m_received;
}

// Without an address the system picks both interface and port; with one, only the port is left to
// it. There is a single peer slot, so one connection at a time.
RawEnetPeer::RawEnetPeer(const char* bindAddress) {
    enet_initialize();
    ENetAddress address{};
    if (bindAddress != nullptr) enet_address_set_host_ip(&address, bindAddress);
    m_host = GameEnetHost(bindAddress != nullptr ? &address : nullptr, 1);
    if (m_host != nullptr) m_host->intercept = CatchTicket;
}

RawEnetPeer::~RawEnetPeer() {
    // The map is keyed by pointer, so an entry left behind could pass for the ticket of a later
    // host at the same address. As the map is thread-local, destroy the peer on the thread that
    // connected it.
    t_tickets.erase(m_host);
    if (m_host != nullptr) enet_host_destroy(m_host);
}

void RawEnetPeer::StartConnect(uint16_t port, uint32_t data) {
    if (m_host == nullptr) return;
    // kControlMagic works as a switch here and isn't sent itself: the ticket replaces it. Any
    // other value goes out unchanged as the connect data, with no ticket asked for.
    if (data == kControlMagic) {
        // The game's own connect: with the host's ticket for this address.
        t_tickets.erase(m_host);
        const int64_t deadline = Now() + 3000;
        // Asks at once and then every 250 ms, since a datagram may get lost, for three seconds at
        // most.
        for (int64_t ask = 0; t_tickets.count(m_host) == 0 && Now() < deadline;) {
            if (Now() >= ask) AskTicket(m_host, port), ask = Now() + 250;
            ENetEvent event;
            // Servicing is what reads the socket and so runs CatchTicket. A received packet
            // belongs to the receiver and has to be destroyed.
            if (enet_host_service(m_host, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
        // Without an answer in time, the lookup creates an entry of 0 and the connect goes ahead
        // with that.
        data = t_tickets[m_host];
    }
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    m_peer = enet_host_connect(m_host, &address, 4, data);
    // Sends the connect request now instead of at the next service call.
    enet_host_flush(m_host);
}

// The three seconds start after StartConnect, which may itself have spent three on the ticket. A
// disconnect clears m_peer and ends the wait early.
bool RawEnetPeer::Connect(uint16_t port, uint32_t data) {
    StartConnect(port, data);
    const int64_t deadline = Now() + 3000;
    while (m_peer != nullptr && !m_connected && Now() < deadline) Service(5);
    return m_connected;
}

// Returns the encoded hello as handed to Send, also when there is no peer and nothing went out.
Bytes RawEnetPeer::SendHello(const Guid& instance, const char* name, const PasswordProof& proof) {
    Hello hello;
    hello.application = kApplicationGuid;
    hello.instance = instance;
    hello.name = name;
    hello.password = proof;
    const Bytes bytes = EncodeHello(hello);
    Send(3, bytes);
    return bytes;
}

// m_challenged stays set, so a challenge that already came in during Connect makes this return
// true at once.
bool RawEnetPeer::WaitChallenge(int32_t limitMs) {
    const int64_t deadline = Now() + limitMs;
    while (m_peer != nullptr && !m_challenged && Now() < deadline) Service(5);
    return m_challenged;
}

void RawEnetPeer::Send(uint8_t channel, const Bytes& bytes, uint32_t flags) {
    if (m_peer == nullptr) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    // ENet takes over the packet only when the send succeeds; after a failure it is still ours to
    // destroy.
    if (enet_peer_send(m_peer, channel, packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(m_host);
}

// Bypasses the ENet protocol, yet leaves from the same address and port as the connection. It
// needs a host that was created, but no connected peer.
void RawEnetPeer::SendDatagram(uint16_t port, const Bytes& bytes) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(bytes.data());
    buffer.dataLength = bytes.size();
    enet_socket_send(m_host->socket, &address, &buffer, 1);
}

// Handles events for about the given time. The check comes last, so even 0 makes one pass.
void RawEnetPeer::Service(int32_t ms) {
    const int64_t deadline = Now() + ms;
    ENetEvent event;
    do {
        while (enet_host_service(m_host, &event, 1) > 0) {
            switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: m_connected = true; break;
            case ENET_EVENT_TYPE_DISCONNECT:
                m_connected = false;
                // ENet may reuse the peer slot after a disconnect, so the pointer is dropped; the
                // wait loops read null as the end of the connection.
                m_peer = nullptr;
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                // On channel 3 a message that decodes as a challenge is kept as such, and anything
                // else counts as control. Packets on other channels are discarded, even if they
                // would decode as a challenge.
                if (const auto challenge = DecodeChallenge(event.packet->data, event.packet->dataLength);
                    challenge && event.channelID == 3) {
                    m_challenge = *challenge;
                    m_challenged = true;
                } else if (event.channelID == 3) {
                    ++m_control;
                    // Copied, because the packet is destroyed just below.
                    m_lastControl.assign(event.packet->data, event.packet->data + event.packet->dataLength);
                }
                enet_packet_destroy(event.packet);
                break;
            default: break;
            }
        }
    } while (Now() < deadline);
}

// True at once when there is no peer, which includes one that was never started.
bool RawEnetPeer::WaitDisconnected(int32_t limitMs) {
    const int64_t deadline = Now() + limitMs;
    while (m_peer != nullptr && Now() < deadline) Service(5);
    return m_peer == nullptr;
}

// The address is copied into the lambda, as the caller's string may be gone before the thread
// reads it. Run may start before the constructor returns, so the members it uses must be
// initialised ahead of m_thread.
HandshakeChurn::HandshakeChurn(const char* bindAddress, uint16_t port, size_t connections)
    : m_thread([this, address = std::string(bindAddress), port, connections] { Run(address, port, connections); }) {}

HandshakeChurn::~HandshakeChurn() {
    // Run checks the flag once per pass. The join has to come before the members go away, since
    // the thread uses them.
    m_stop = true;
    m_thread.join();
}

void HandshakeChurn::Run(std::string bindAddress, uint16_t port, size_t connections) {
    enet_initialize();
    ENetAddress local{};
    enet_address_set_host_ip(&local, bindAddress.c_str());
    // Each connection from a port of its own, with room for those the host has dropped without a
    // word, until they time out here.
    std::vector<ENetHost*> hosts;
    for (size_t i = 0; i < connections; ++i) {
        ENetHost* host = GameEnetHost(&local, 8);
        // Carries on with the hosts created so far.
        if (host == nullptr) break;
        host->intercept = CatchTicket;
        hosts.push_back(host);
    }
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = port;
    std::vector<ENetPeer*> live(hosts.size(), nullptr);
    ENetEvent event;
    for (int64_t ask = 0; !m_stop;) {
        // The game's connects, with a ticket for each port, asked for again now and then.
        const bool asking = Now() >= ask;
        if (asking) ask = Now() + 1000;
        for (size_t i = 0; i < hosts.size(); ++i) {
            if (asking) AskTicket(hosts[i], port);
            const auto ticket = t_tickets.find(hosts[i]);
            // A connection starts only when the slot is free and a ticket has arrived. The same
            // ticket serves for reconnects until a newer answer replaces it.
            if (live[i] == nullptr && ticket != t_tickets.end()) {
                live[i] = enet_host_connect(hosts[i], &to, 4, ticket->second);
                // A dropped connection is noticed within a second: the host answers nothing more.
                if (live[i] != nullptr) enet_peer_timeout(live[i], 4, 300, 1000);
            }
            // A timeout of 0 keeps one quiet host from holding up the others.
            while (enet_host_service(hosts[i], &event, 0) > 0) {
                // Counts handshakes completed over the whole run, not connections now open.
                if (event.type == ENET_EVENT_TYPE_CONNECT) ++m_connected;
                // Frees the slot for a reconnect on the next pass. The comparison keeps the late
                // end of an older peer from clearing the current one.
                if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == live[i]) live[i] = nullptr;
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            }
        }
        Nap();
    }
    for (ENetHost* host : hosts) {
        t_tickets.erase(host);
        // Destroying a host resets its peers without sending a disconnect, so the other side has
        // to time them out.
        enet_host_destroy(host);
    }
}

// The caller owns the socket returned. ENET_SOCKET_NULL stands for a failure to create or to bind,
// and nothing is left open then.
ENetSocket BoundUdpSocket(const ENetAddress& local) {
    ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (socket == ENET_SOCKET_NULL) return socket;
    // Non-blocking, so that a loop reading answers ends when none are left.
    enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
    if (enet_socket_bind(socket, &local) != 0) {
        enet_socket_destroy(socket);
        return ENET_SOCKET_NULL;
    }
    return socket;
}

SearchFlood::SearchFlood(uint16_t port, uint32_t perSecond, uint32_t senders)
    : m_thread([this, port, perSecond, senders] { Run(port, perSecond, senders); }) {}

SearchFlood::~SearchFlood() {
    m_stop = true;
    m_thread.join();
}

void SearchFlood::Run(uint16_t port, uint32_t perSecond, uint32_t senders) {
    enet_initialize();
    std::vector<ENetSocket> sockets;
    for (uint32_t i = 1; i <= senders; ++i) {
        ENetAddress local{};
        const std::string address = "127.0.1." + std::to_string(i);
        enet_address_set_host_ip(&local, address.c_str());
        const ENetSocket socket = BoundUdpSocket(local);
        if (socket != ENET_SOCKET_NULL) sockets.push_back(socket);
    }
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = port;
    SearchRequest request;
    request.application = kApplicationGuid;
    const int64_t start = Now();
    uint8_t answer[2048];
    for (int64_t read = 0; !m_stop && !sockets.empty(); ++read) {
        // Keep to the rate from the start on.
        const uint64_t due = uint64_t(Now() - start) * perSecond / 1000;
        for (; m_sent < due; ++m_sent) {
            request.nonce = uint32_t(m_sent);
            const Bytes bytes = EncodeSearchRequest(request);
            ENetBuffer buffer{const_cast<uint8_t*>(bytes.data()), bytes.size()};
            // Senders take turns: with three sockets, requests 0, 3 and 6 leave from the first.
            // The rate is therefore shared by all senders, not given to each.
            enet_socket_send(sockets[m_sent % sockets.size()], &to, &buffer, 1);
        }
        // Answers are read on every sixteenth pass, and each socket is then emptied.
        for (size_t i = 0; read % 16 == 0 && i < sockets.size(); ++i) {
            ENetBuffer buffer{answer, sizeof answer};
            ENetAddress from{};
            while (enet_socket_receive(sockets[i], &from, &buffer, 1) > 0) ++m_answers;
        }
        Nap();
    }
    for (ENetSocket socket : sockets) enet_socket_destroy(socket);
}

namespace {
// The intercept gets no user pointer from ENet, so the object is passed this way. There is one
// pointer for all threads, so only one raw host may be in Service at a time.
RawEnetHost* g_servicing = nullptr;  // the raw host inside Service, for its intercept
}  // namespace

RawEnetHost::RawEnetHost() {
    enet_initialize();
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = 0;
    m_host = GameEnetHost(&address, 4);
    if (m_host == nullptr) return;
    m_host->intercept = Intercept;
    ENetAddress bound{};
    // The host was bound to port 0, so the port the system chose has to be read back from the
    // socket.
    if (enet_socket_get_address(m_host->socket, &bound) == 0) m_port = bound.port;
    m_instance = NewGuid();
}

RawEnetHost::~RawEnetHost() {
    if (m_host != nullptr) enet_host_destroy(m_host);
}

// Answers ticket and search requests, which come before any ENet connection exists. Outside
// Service, or for another host, it returns 0 and leaves the datagram to ENet.
int ENET_CALLBACK RawEnetHost::Intercept(ENetHost* host, ENetEvent*) {
    RawEnetHost* self = g_servicing;
    if (self == nullptr || host != self->m_host) return 0;
    // A join ticket: any number does, this host checks none.
    if (const auto ticket = DecodeTicketRequest(host->receivedData, host->receivedDataLength)) {
        const Bytes bytes = EncodeTicketAnswer({ticket->nonce, 0x7EC7E7});
        ENetBuffer buffer{const_cast<uint8_t*>(bytes.data()), bytes.size()};
        enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
        return 1;
    }
    const auto request = DecodeSearchRequest(host->receivedData, host->receivedDataLength);
    if (!request) return 0;
    SessionAppData app;
    app.mode = 1;
    SearchAnswer answer;
    answer.application = kApplicationGuid;
    answer.instance = self->m_instance;
    // The asker's nonce goes back unchanged, which ties the answer to its request.
    answer.nonce = request->nonce;
    answer.maxPlayers = 8;
    answer.currentPlayers = 1;
    answer.name = "Raw Room";
    answer.appData = EncodeSessionAppData(app);
    const Bytes bytes = EncodeSearchAnswer(answer);
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(bytes.data());
    buffer.dataLength = bytes.size();
    enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
    return 1;
}

void RawEnetHost::Service(int32_t ms) {
    if (m_host == nullptr) return;
    g_servicing = this;
    const int64_t deadline = Now() + ms;
    ENetEvent event;
    do {
        while (enet_host_service(m_host, &event, 1) > 0) {
            switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                // The newest connection becomes the one Send talks to, even if an older one is
                // still open.
                m_client = event.peer;
                Send(3, EncodeChallenge(Challenge{}));  // the client says hello to a challenge
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                // An older peer leaving must not clear the newer client.
                if (event.peer == m_client) m_client = nullptr;
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                if (event.channelID == 3 && DecodeHello(event.packet->data, event.packet->dataLength)) {
                    ++hellos;
                    // With welcome unset the hello is counted but gets no reply, which leaves the
                    // client waiting.
                    if (welcome) Send(3, EncodeWelcome({4001, 4000}));
                }
                enet_packet_destroy(event.packet);
                break;
            default: break;
            }
        }
    } while (Now() < deadline);
    // Cleared before returning, so the intercept can't reach an object that may since have been
    // destroyed.
    g_servicing = nullptr;
}

void RawEnetHost::Send(uint8_t channel, const Bytes& bytes, uint32_t flags) {
    if (m_client == nullptr) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (enet_peer_send(m_client, channel, packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(m_host);
}

HostileHost::HostileHost() : m_transport(Loopback()) {}

bool HostileHost::Start() {
    SessionAppData app;
    app.mission = 1;
    std::strcpy(app.missionName, "Trap");
    app.mode = 2;
    HostOptions options;
    options.application = kApplicationGuid;
    options.port = 0;
    options.name = "Trap Room";
    options.maxPlayers = 8;
    options.appData = EncodeSessionAppData(app);
    PlayerId id = 0;
    if (!m_transport.Host(options, id)) return false;
    // Set only once hosting has succeeded. Pump puts this id into its greeting, so Start has to
    // come first.
    m_hostId = id;
    return true;
}

// Greets each new player and returns whether there is one to send to at the moment. A later
// arrival replaces the earlier one as m_victim.
bool HostileHost::Pump() {
    NetEvent event;
    while (m_transport.Poll(event)) {
        if (event.kind == NetEvent::Kind::PlayerCreated) {
            m_victim = event.player;
            // The order matters to the receiver: both players are announced before the last
            // message tells the newcomer which id is its own.
            for (const Bytes& bytes : {EncodeCreatePlayerMsg(m_hostId, "Trapper"), EncodeCreatePlayerMsg(m_victim, event.name.c_str()),
                                       EncodePlayerIdMsg(m_victim)}) {
                m_transport.Send(m_victim, bytes.data(), bytes.size(), Channel::Reliable);
            }
        } else if (event.kind == NetEvent::Kind::PlayerDestroyed && event.player == m_victim) {
            m_victim = 0;
        }
    }
    return m_victim != 0;
}

// Goes to the player Pump last greeted. While Pump returns false the target id is 0, so wait for
// true before sending.
bool HostileHost::Send(const Bytes& bytes, Channel channel) {
    return m_transport.Send(m_victim, bytes.data(), bytes.size(), channel);
}

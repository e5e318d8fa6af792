#pragma once
// The other side of the hostile-peer tests, over real UDP on 127.0.0.1:
//   HostileClient  joins a host through the session layer's own handshake, then sends any bytes
//   RawEnetPeer    a bare ENet connection that speaks the handshake only as far as it likes
//   HostileHost    hosts a session through the session layer and greets a newcomer as a host
//                  does, then sends it any bytes
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <enet/enet.h>

#include "platform/net/EnetTransport.h"

using Bytes = std::vector<uint8_t>;

// The session hosted at 127.0.0.1:port, as a search finds it (instance empty when none answered).
platform::net::SessionFound FindSession(uint16_t port);

// Hands the host transport's events to take() until done() holds and 200 ms more have brought
// whatever should not come; gives up after 20 s.
void TakeEventsUntil(platform::net::EnetTransport& host, const std::function<void(const platform::net::NetEvent&)>& take,
                     const std::function<bool()>& done);

class HostileClient {
public:
    HostileClient();
    // Searches and joins the host at 127.0.0.1:port with the game's identity (giving password).
    bool Join(uint16_t port, const char* name, const std::string& password = {});
    platform::net::JoinResult LastJoin() const { return m_joined; }
    bool Send(const Bytes& bytes, platform::net::Channel channel = platform::net::Channel::Reliable);
    // Whether the host has ended this player's session (events are taken as they come).
    bool IsTurnedOut();
    uint32_t Id() const { return m_answer.own; }
    // Bytes the host sent so far.
    size_t Received();
    platform::net::EnetTransport& Transport() { return m_transport; }

private:
    void Drain();
    platform::net::EnetTransport m_transport;
    platform::net::JoinAnswer m_answer;
    platform::net::JoinResult m_joined = platform::net::JoinResult::Failed;
    bool m_terminated = false;
    size_t m_received = 0;
};

class RawEnetPeer {
public:
    // bindAddress: the local address it speaks from (any loopback address, 127.x.y.z), or any.
    explicit RawEnetPeer(const char* bindAddress = nullptr);
    ~RawEnetPeer();
    RawEnetPeer(const RawEnetPeer&) = delete;
    RawEnetPeer& operator=(const RawEnetPeer&) = delete;

    // Connects to 127.0.0.1:port with the connect data given (kControlMagic: the host's join
    // ticket, as the game connects); whether ENet connected.
    bool Connect(uint16_t port, uint32_t data);
    // Asks for the connection and returns at once (Service carries it on).
    void StartConnect(uint16_t port, uint32_t data);
    // Sends the game's hello for the session instance (with a password proof, if given); the
    // bytes sent.
    Bytes SendHello(const platform::net::Guid& instance, const char* name, const platform::net::PasswordProof& proof = {});
    // Services until the host's challenge has come, at most limitMs; whether it came.
    bool WaitChallenge(int32_t limitMs);
    // The challenge the host sent this connection (zero before it came).
    const platform::net::Challenge& GetChallenge() const { return m_challenge; }
    void Send(uint8_t channel, const Bytes& bytes, uint32_t flags = ENET_PACKET_FLAG_RELIABLE);
    // One raw UDP datagram to 127.0.0.1:port, outside any connection.
    void SendDatagram(uint16_t port, const Bytes& bytes);
    // Services the connection for ms milliseconds.
    void Service(int32_t ms);
    // Services until the other side has disconnected this peer, at most limitMs.
    bool WaitDisconnected(int32_t limitMs);
    bool IsConnected() const { return m_connected; }
    // Packets received on the control channel other than the challenge (the welcome among them).
    size_t ControlPackets() const { return m_control; }
    const Bytes& LastControlPacket() const { return m_lastControl; }

private:
    ENetHost* m_host = nullptr;
    ENetPeer* m_peer = nullptr;
    bool m_connected = false;
    size_t m_control = 0;
    Bytes m_lastControl;
    bool m_challenged = false;
    platform::net::Challenge m_challenge{};
};

// Bare connections from one address, each from a port of its own, that never say hello and
// connect again as soon as they find themselves dropped, on a thread of their own while the
// object lives.
class HandshakeChurn {
public:
    HandshakeChurn(const char* bindAddress, uint16_t port, size_t connections);
    ~HandshakeChurn();
    HandshakeChurn(const HandshakeChurn&) = delete;
    HandshakeChurn& operator=(const HandshakeChurn&) = delete;
    // Connections the host has taken so far.
    size_t Connected() const { return m_connected; }

private:
    void Run(std::string bindAddress, uint16_t port, size_t connections);
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_connected{0};
    std::thread m_thread;
};

// A non-blocking UDP socket bound to local; ENET_SOCKET_NULL when it cannot be had.
ENetSocket BoundUdpSocket(const ENetAddress& local);

// Search requests of the game for the host at 127.0.0.1:port, `perSecond` a second, each from
// another sender (round the loopback addresses 127.0.1.1 to 127.0.1.senders, as forged senders
// would be), on a thread of their own while the object lives.
class SearchFlood {
public:
    SearchFlood(uint16_t port, uint32_t perSecond, uint32_t senders);
    ~SearchFlood();
    SearchFlood(const SearchFlood&) = delete;
    SearchFlood& operator=(const SearchFlood&) = delete;
    // Requests sent and answers the senders received so far.
    uint64_t Sent() const { return m_sent; }
    uint64_t Answers() const { return m_answers; }

private:
    void Run(uint16_t port, uint32_t perSecond, uint32_t senders);
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_sent{0}, m_answers{0};
    std::thread m_thread;
};

// A bare ENet host on 127.0.0.1 that answers searches and join tickets as a session of the game
// and, when told to, welcomes a hello; the test services it (from one thread).
class RawEnetHost {
public:
    RawEnetHost();
    ~RawEnetHost();
    RawEnetHost(const RawEnetHost&) = delete;
    RawEnetHost& operator=(const RawEnetHost&) = delete;

    uint16_t Port() const { return m_port; }
    void Service(int32_t ms);
    // Sends to the connected client, if any.
    void Send(uint8_t channel, const Bytes& bytes, uint32_t flags = ENET_PACKET_FLAG_RELIABLE);
    bool HasClient() const { return m_client != nullptr; }
    // Whether a hello gets a welcome (else the client waits for an answer that never comes).
    bool welcome = false;
    size_t hellos = 0;

private:
    static int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent* event);
    ENetHost* m_host = nullptr;
    ENetPeer* m_client = nullptr;
    uint16_t m_port = 0;
    platform::net::Guid m_instance;
};

class HostileHost {
public:
    HostileHost();
    // Hosts a session with valid application data on a free port.
    bool Start();
    uint16_t Port() const { return m_transport.GetPort(); }
    // Takes what arrived; a newcomer is greeted as a host does (the host's player, itself, its
    // id). Whether a player is still connected.
    bool Pump();
    uint32_t HostId() const { return m_hostId; }
    uint32_t VictimId() const { return m_victim; }
    bool Send(const Bytes& bytes, platform::net::Channel channel = platform::net::Channel::Reliable);
    platform::net::EnetTransport& Transport() { return m_transport; }

private:
    platform::net::EnetTransport m_transport;
    uint32_t m_hostId = 0;
    uint32_t m_victim = 0;
};

// A host of the game's application on 127.0.0.1 (a free port, eight players) whose rate limit is
// set far above any flood, so that only its inbox stops one; null when hosting fails.
std::unique_ptr<platform::net::EnetTransport> InboxHost(const char* name);

// A little-endian field written into bytes at offset.
void Put32(Bytes& bytes, size_t offset, uint32_t value);
void Put16(Bytes& bytes, size_t offset, uint16_t value);

// Game messages with any values: the id and zeros; the 16-byte layout of 1001 and 1002; the
// 12-byte layout of 1005 and 1006 (player, then a value at +8).
Bytes Fixed(uint16_t id, size_t size);
Bytes Seat(uint16_t id, uint32_t player, int32_t squad, int32_t slot);
Bytes Flag(uint16_t id, uint32_t player, uint32_t value);
Bytes Resized(Bytes bytes, size_t size);

// One row of a table: what the rule is and the bytes that break it.
struct Row {
    const char* rule;
    Bytes bytes;
    platform::net::Channel channel = platform::net::Channel::Reliable;
};

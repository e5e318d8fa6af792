#include "ForgedPackets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/ControlMessages.h"

namespace {

int64_t ClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

template <typename T>
void Append(Bytes& bytes, const T& value) {
    const auto* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof value);
}

// Sends at perSecond from the start on, send(n) for the n-th, until stop.
template <typename Send>
void KeepRate(const std::atomic<bool>& stop, std::atomic<uint64_t>& sent, uint32_t perSecond, Send send) {
    const int64_t start = ClockMs();
    while (!stop) {
        const uint64_t due = uint64_t(ClockMs() - start) * perSecond / 1000;
        for (; sent < due && !stop; ++sent) send(sent.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The header's peer field: the peer's index and its 2-bit session.
uint16_t PeerField(uint16_t index, uint8_t session) {
    return static_cast<uint16_t>(index | (session & 3u) << ENET_PROTOCOL_HEADER_SESSION_SHIFT);
}

// A datagram of ENet's: the header (with a sent time when asked), then the commands; the header's
// checksum is ENet's own over the datagram with checksumSeed in its place.
Bytes Sealed(uint16_t peerField, bool sentTime, uint32_t checksumSeed, const Bytes& commands) {
    Bytes bytes;
    Append(bytes, htons(peerField | (sentTime ? uint16_t(ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) : uint16_t(0))));
    if (sentTime) Append(bytes, htons(1));
    const size_t checksumAt = bytes.size();
    Append(bytes, checksumSeed);
    bytes.insert(bytes.end(), commands.begin(), commands.end());
    ENetBuffer buffer{bytes.data(), bytes.size()};
    const uint32_t checksum = enet_crc32(&buffer, 1);
    std::memcpy(bytes.data() + checksumAt, &checksum, sizeof checksum);
    return bytes;
}

}  // namespace

ForgedSender::ForgedSender() {
    m_socket = socket(AF_INET, SOCK_RAW, IPPROTO_UDP);
    const int on = 1;
    if (m_socket >= 0 && setsockopt(m_socket, IPPROTO_IP, IP_HDRINCL, &on, sizeof on) != 0) {
        close(m_socket);
        m_socket = -1;
    }
}

ForgedSender::~ForgedSender() {
    if (m_socket >= 0) close(m_socket);
}

void ForgedSender::Send(uint32_t fromAddress, uint16_t fromPort, uint16_t toPort, const Bytes& payload) const {
    if (m_socket < 0) return;
    iphdr ip{};
    ip.version = 4;
    ip.ihl = 5;
    ip.ttl = 64;
    ip.protocol = IPPROTO_UDP;
    ip.tot_len = htons(static_cast<uint16_t>(sizeof(iphdr) + sizeof(udphdr) + payload.size()));
    ip.saddr = htonl(fromAddress);
    ip.daddr = htonl(INADDR_LOOPBACK);
    udphdr udp{};
    udp.source = htons(fromPort);
    udp.dest = htons(toPort);
    udp.len = htons(static_cast<uint16_t>(sizeof(udphdr) + payload.size()));  // no checksum
    uint8_t headers[sizeof ip + sizeof udp];
    std::memcpy(headers, &ip, sizeof ip);
    std::memcpy(headers + sizeof ip, &udp, sizeof udp);
    iovec parts[2] = {{headers, sizeof headers}, {const_cast<uint8_t*>(payload.data()), payload.size()}};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    sendmsg(m_socket, &message, 0);
}

Bytes EnetConnectRequest(uint32_t connectId, uint32_t data) {
    ENetProtocolConnect connect{};
    connect.header.command = uint8_t(ENET_PROTOCOL_COMMAND_CONNECT) | uint8_t(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE);
    connect.header.channelID = 0xFF;
    connect.header.reliableSequenceNumber = htons(1);
    connect.incomingSessionID = 0xFF;
    connect.outgoingSessionID = 0xFF;
    connect.mtu = htonl(ENET_HOST_DEFAULT_MTU);
    connect.windowSize = htonl(ENET_PROTOCOL_MAXIMUM_WINDOW_SIZE);
    connect.channelCount = htonl(4);
    connect.packetThrottleInterval = htonl(ENET_PEER_PACKET_THROTTLE_INTERVAL);
    connect.packetThrottleAcceleration = htonl(ENET_PEER_PACKET_THROTTLE_ACCELERATION);
    connect.packetThrottleDeceleration = htonl(ENET_PEER_PACKET_THROTTLE_DECELERATION);
    connect.connectID = htonl(connectId);
    connect.data = htonl(data);
    Bytes command;
    Append(command, connect);
    return Sealed(ENET_PROTOCOL_MAXIMUM_PEER_ID, true, 0, command);
}

Bytes EnetDisconnect(uint16_t index, uint8_t session, uint32_t guessedId, uint32_t data, bool reliable) {
    ENetProtocolDisconnect disconnect{};
    disconnect.header.command = uint8_t(ENET_PROTOCOL_COMMAND_DISCONNECT) | (reliable ? uint8_t(ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE) : 0);
    disconnect.header.channelID = 0xFF;
    disconnect.header.reliableSequenceNumber = htons(reliable ? 2 : 0);
    disconnect.data = htonl(data);
    Bytes command;
    Append(command, disconnect);
    return Sealed(PeerField(index, session), reliable, guessedId, command);
}

Bytes EnetUnreliableSends(uint16_t index, uint8_t session, uint32_t guessedId, uint8_t channel, uint16_t firstSequence,
                          uint16_t count, const Bytes& payload) {
    Bytes commands;
    for (uint16_t i = 0; i < count; ++i) {
        ENetProtocolSendUnreliable send{};
        send.header.command = ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE;
        send.header.channelID = channel;
        send.unreliableSequenceNumber = htons(uint16_t(firstSequence + i));
        send.dataLength = htons(uint16_t(payload.size()));
        Append(commands, send);
        commands.insert(commands.end(), payload.begin(), payload.end());
    }
    return Sealed(PeerField(index, session), false, guessedId, commands);
}

ForgedFlood::ForgedFlood(const ForgedSender& sender, uint16_t port, uint32_t perSecond, std::function<Forged(uint64_t)> make)
    : m_thread([this, &sender, port, perSecond, make = std::move(make)] { Run(sender, port, perSecond, make); }) {}

ForgedFlood::~ForgedFlood() {
    m_stop = true;
    m_thread.join();
}

void ForgedFlood::Run(const ForgedSender& sender, uint16_t port, uint32_t perSecond, std::function<Forged(uint64_t)> make) {
    KeepRate(m_stop, m_sent, perSecond, [&](uint64_t n) {
        const Forged forged = make(n);
        sender.Send(forged.fromAddress, forged.fromPort, port, forged.bytes);
    });
}

TicketedHalfOpenFlood::TicketedHalfOpenFlood(uint16_t port, uint32_t perSecond, const char* bindAddress, size_t senders)
    : TicketedHalfOpenFlood(port, perSecond, std::vector<std::string>{bindAddress}, senders) {}

TicketedHalfOpenFlood::TicketedHalfOpenFlood(uint16_t port, uint32_t perSecond, std::vector<std::string> addresses, size_t ports)
    : m_thread([this, port, perSecond, addresses = std::move(addresses), ports] { Run(port, perSecond, addresses, ports); }) {}

TicketedHalfOpenFlood::~TicketedHalfOpenFlood() {
    m_stop = true;
    m_thread.join();
}

void TicketedHalfOpenFlood::Run(uint16_t port, uint32_t perSecond, const std::vector<std::string>& addresses, size_t ports) {
    enet_initialize();
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = port;
    struct Sender {
        ENetSocket socket;
        std::optional<uint32_t> ticket;
        int64_t asked = 0;  // when it last asked for its ticket (0: never)
    };
    std::vector<Sender> sockets;
    for (const std::string& address : addresses) {
        ENetAddress local{};
        enet_address_set_host_ip(&local, address.c_str());
        for (size_t i = 0; i < ports; ++i) {
            const ENetSocket socket = BoundUdpSocket(local);
            if (socket != ENET_SOCKET_NULL) sockets.push_back({socket, std::nullopt, 0});
        }
    }
    const auto sendBytes = [&](ENetSocket socket, const Bytes& bytes) {
        ENetBuffer buffer{const_cast<uint8_t*>(bytes.data()), bytes.size()};
        enet_socket_send(socket, &to, &buffer, 1);
    };
    // A sender asks for its ticket shortly before its turn (a twentieth of a second of requests
    // ahead), unless it asked in the last two seconds: as the game asks right before it connects,
    // and without asks of thousands of senders at once, which would overflow the host's receive
    // buffer.
    const uint64_t lead = std::max<uint64_t>(1, perSecond / 20);
    uint64_t aheadTo = 0;
    std::atomic<uint64_t> attempts{0};
    KeepRate(m_stop, attempts, perSecond, [&](uint64_t n) {
        if (sockets.empty()) return;
        for (; aheadTo <= n + lead; ++aheadTo) {
            Sender& ahead = sockets[aheadTo % sockets.size()];
            if (ahead.asked != 0 && ClockMs() - ahead.asked < 2000) continue;
            ahead.asked = ClockMs();
            sendBytes(ahead.socket, platform::net::EncodeTicketRequest({}));
        }
        // Take the ticket at each turn; the host's answers to the requests go unacknowledged.
        Sender& sender = sockets[n % sockets.size()];
        uint8_t received[2048];
        ENetBuffer buffer{received, sizeof received};
        ENetAddress from{};
        for (int size; (size = enet_socket_receive(sender.socket, &from, &buffer, 1)) > 0;) {
            if (const auto answer = platform::net::DecodeTicketAnswer(received, size_t(size))) {
                sender.ticket = answer->ticket;
            } else {
                ++m_answers;
            }
        }
        if (!sender.ticket) return;
        sendBytes(sender.socket, EnetConnectRequest(uint32_t(n) * 2654435761u + 1, *sender.ticket));
        ++m_sent;
    });
    for (const Sender& sender : sockets) enet_socket_destroy(sender.socket);
}

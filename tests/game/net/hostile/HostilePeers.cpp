#include "HostilePeers.h"

#include <chrono>
#include <cstring>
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

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Nap() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

}  // namespace

void Put32(Bytes& bytes, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void Put16(Bytes& bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

Bytes Fixed(uint16_t id, size_t size) {
    Bytes bytes(size, 0);
    Put16(bytes, 0, id);
    return bytes;
}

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

Bytes Resized(Bytes bytes, size_t size) {
    bytes.resize(size, 0);
    return bytes;
}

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

HostileClient::HostileClient() : m_transport(Loopback()) {}

bool HostileClient::Join(uint16_t port, const char* name) {
    const SessionFound found = FindSession(port);
    return m_transport.Join({kApplicationGuid, found.instance, found.address, found.port, name}, m_answer) ==
           JoinResult::Joined;
}

bool HostileClient::Send(const Bytes& bytes, Channel channel) {
    return m_transport.Send(0, bytes.data(), bytes.size(), channel);
}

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

RawEnetPeer::RawEnetPeer() {
    enet_initialize();
    m_host = enet_host_create(nullptr, 1, 4, 0, 0);
}

RawEnetPeer::~RawEnetPeer() {
    if (m_host != nullptr) enet_host_destroy(m_host);
}

bool RawEnetPeer::Connect(uint16_t port, uint32_t data) {
    if (m_host == nullptr) return false;
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    m_peer = enet_host_connect(m_host, &address, 4, data);
    const int64_t deadline = Now() + 3000;
    while (m_peer != nullptr && !m_connected && Now() < deadline) Service(5);
    return m_connected;
}

void RawEnetPeer::SendHello(const Guid& instance, const char* name) {
    Hello hello;
    hello.application = kApplicationGuid;
    hello.instance = instance;
    hello.name = name;
    Send(3, EncodeHello(hello));
}

void RawEnetPeer::Send(uint8_t channel, const Bytes& bytes, uint32_t flags) {
    if (m_peer == nullptr) return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (enet_peer_send(m_peer, channel, packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(m_host);
}

void RawEnetPeer::SendDatagram(uint16_t port, const Bytes& bytes) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(bytes.data());
    buffer.dataLength = bytes.size();
    enet_socket_send(m_host->socket, &address, &buffer, 1);
}

void RawEnetPeer::Service(int32_t ms) {
    const int64_t deadline = Now() + ms;
    ENetEvent event;
    do {
        while (enet_host_service(m_host, &event, 1) > 0) {
            switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: m_connected = true; break;
            case ENET_EVENT_TYPE_DISCONNECT:
                m_connected = false;
                m_peer = nullptr;
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                if (event.channelID == 3) ++m_control;
                enet_packet_destroy(event.packet);
                break;
            default: break;
            }
        }
    } while (Now() < deadline);
}

bool RawEnetPeer::WaitDisconnected(int32_t limitMs) {
    const int64_t deadline = Now() + limitMs;
    while (m_peer != nullptr && Now() < deadline) Service(5);
    return m_peer == nullptr;
}

namespace {
RawEnetHost* g_servicing = nullptr;  // the raw host inside Service, for its intercept
}  // namespace

RawEnetHost::RawEnetHost() {
    enet_initialize();
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = 0;
    m_host = enet_host_create(&address, 4, 4, 0, 0);
    if (m_host == nullptr) return;
    m_host->intercept = Intercept;
    ENetAddress bound{};
    if (enet_socket_get_address(m_host->socket, &bound) == 0) m_port = bound.port;
    m_instance = NewGuid();
}

RawEnetHost::~RawEnetHost() {
    if (m_host != nullptr) enet_host_destroy(m_host);
}

int ENET_CALLBACK RawEnetHost::Intercept(ENetHost* host, ENetEvent*) {
    RawEnetHost* self = g_servicing;
    if (self == nullptr || host != self->m_host) return 0;
    const auto request = DecodeSearchRequest(host->receivedData, host->receivedDataLength);
    if (!request) return 0;
    SessionAppData app;
    app.mode = 1;
    SearchAnswer answer;
    answer.application = kApplicationGuid;
    answer.instance = self->m_instance;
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
            case ENET_EVENT_TYPE_CONNECT: m_client = event.peer; break;
            case ENET_EVENT_TYPE_DISCONNECT:
                if (event.peer == m_client) m_client = nullptr;
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                if (event.channelID == 3 && DecodeHello(event.packet->data, event.packet->dataLength)) {
                    ++hellos;
                    if (welcome) Send(3, EncodeWelcome({4001, 4000}));
                }
                enet_packet_destroy(event.packet);
                break;
            default: break;
            }
        }
    } while (Now() < deadline);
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
    m_hostId = id;
    return true;
}

bool HostileHost::Pump() {
    NetEvent event;
    while (m_transport.Poll(event)) {
        if (event.kind == NetEvent::Kind::PlayerCreated) {
            m_victim = event.player;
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

bool HostileHost::Send(const Bytes& bytes, Channel channel) {
    return m_transport.Send(m_victim, bytes.data(), bytes.size(), channel);
}

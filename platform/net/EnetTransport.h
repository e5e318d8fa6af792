#pragma once
// The transport over ENet (UDP, IPv4). One ENet host and one network thread per object: the
// thread alone calls ENet; the application thread hands it sends through an outbox and takes
// arrivals from the inbox (Poll). Searches and join tickets use raw datagrams on the host's own
// port, taken before ENet reads them. A player joins by asking for a ticket (which shows that it
// receives at its address), connecting with it, and answering the host's challenge with a hello
// (application, instance, name, password proof) on the control channel, which the host answers
// with a welcome (the ids) or a refusal. Both ends mark their disconnects with the ticket; a
// disconnect without it is dropped. Every datagram of a connection carries ENet's checksum over
// the connection's random connectID, so that none a stranger sends is taken. Limits: packets of
// at most kPacketLimit bytes, 64 KiB of waiting data per peer, a per-player rate, a hello within
// five seconds of the request, one connection without one per sender and a few per address
// (more wait; where room runs short, a connection gives way to a newcomer whose sender or
// address has asked far less of late, one that answered ENet's verify step only after two
// seconds without a hello), each player's own share of the inbox. A client takes no connection
// but the one it makes.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/net/Transport.h"

namespace platform::net {

struct EnetOptions {
    std::string bindAddress = "0.0.0.0";  // where a host listens ("127.0.0.1" in tests)
    uint32_t peerTimeoutMs = 0;           // 0: ENet's own (about 30 s); a player silent this long is lost
    uint32_t packetsPerSecond = 600;      // a player sending more, beyond what a silence held back, is disconnected
};

class EnetTransport final : public Transport {
public:
    explicit EnetTransport(EnetOptions options = {});
    ~EnetTransport() override;
    EnetTransport(const EnetTransport&) = delete;
    EnetTransport& operator=(const EnetTransport&) = delete;

    bool Host(const HostOptions& options, PlayerId& hostPlayer) override;
    uint16_t GetPort() const override;
    bool Search(const Guid& application, const std::string& address, uint16_t port) override;
    void CancelSearch() override;
    JoinResult Join(const JoinRequest& request, JoinAnswer& answer) override;
    bool Send(PlayerId to, const void* data, size_t size, Channel channel) override;
    void Disconnect(PlayerId player) override;
    void Close() override;
    bool Poll(NetEvent& event) override;

    // Stops at once without telling the other side, as a machine that vanishes (for tests of
    // the other side's time-out).
    void Abandon();

    struct Network;  // the network thread's state

private:
    bool Start(bool hosting, const HostOptions* host);
    void Stop(bool graceful);
    void Run();

    EnetOptions m_options;
    std::unique_ptr<Network> m_net;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_graceful{true};
    uint16_t m_port = 0;
};

}  // namespace platform::net

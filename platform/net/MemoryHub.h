#pragma once
// An in-memory network for tests: endpoints created by the hub are Transports that reach
// each other through it, on one thread, deterministically. Sent packets wait in the hub
// until Step moves those whose time has come to their receivers; searches and joins are
// answered at once, with the same rules as over the network. Faults can be injected into
// the sequenced and voice channels (drop, duplicate, reorder) and delays into every channel;
// the reliable channel keeps its order and loses nothing.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/net/Transport.h"

namespace platform::net {

class MemoryEndpoint;

class MemoryHub {
public:
    struct Faults {
        uint32_t dropPercent = 0;       // sequenced and voice packets lost
        uint32_t duplicatePercent = 0;  // sequenced and voice packets delivered twice
        uint32_t reorderPercent = 0;    // sequenced and voice packets overtaking the one sent before
        uint32_t delaySteps = 0;        // steps every packet waits before delivery
    };

    explicit MemoryHub(uint32_t seed = 1);
    ~MemoryHub();
    MemoryHub(const MemoryHub&) = delete;
    MemoryHub& operator=(const MemoryHub&) = delete;

    // A new endpoint; it must go before the hub does.
    std::unique_ptr<Transport> CreateEndpoint();
    void SetFaults(const Faults& faults) { m_faults = faults; }

    // One step of time: what is due reaches its receiver. The number delivered.
    size_t Step();
    // Steps until nothing is in flight, at most maxSteps. The number of steps taken.
    size_t Flush(size_t maxSteps = 1000);
    size_t GetInFlightCount() const { return m_flight.size(); }
    // Packets sent by all endpoints so far (lost ones included).
    uint64_t GetSentCount() const { return m_sent; }

private:
    friend class MemoryEndpoint;
    struct Packet {
        enum class Kind : uint8_t { Data, Left, Terminated } kind = Kind::Data;
        uint32_t from = 0, to = 0;  // endpoint numbers
        uint64_t due = 0;
        Channel channel = Channel::Reliable;
        Reason reason = Reason::None;
        std::vector<uint8_t> data;
    };

    uint32_t Register(MemoryEndpoint* endpoint);
    void Unregister(uint32_t number);
    MemoryEndpoint* Find(uint32_t number) const;
    MemoryEndpoint* FindHost(uint16_t port) const;
    uint16_t NextPort() { return m_nextPort++; }
    void Queue(Packet packet);
    uint32_t Roll();  // 0..99 from the hub's own generator

    std::map<uint32_t, MemoryEndpoint*> m_endpoints;
    std::deque<Packet> m_flight;
    Faults m_faults;
    uint64_t m_now = 0;
    uint64_t m_sent = 0;
    uint32_t m_random;
    uint32_t m_nextNumber = 1;
    uint16_t m_nextPort = 40000;
};

}  // namespace platform::net

#pragma once
// A transport that only writes down what is sent through it (for tests and benchmarks of code
// that sends): it hosts, searches and joins nothing, and nothing arrives.
#include <vector>

#include "platform/net/Transport.h"

namespace platform::net {

class RecordingTransport final : public Transport {
public:
    struct Sent {
        PlayerId to;
        std::vector<uint8_t> data;
        Channel channel;
    };

    bool Host(const HostOptions&, PlayerId&) override { return false; }
    uint16_t GetPort() const override { return 0; }
    bool Search(const Guid&, const std::string&, uint16_t) override { return false; }
    void CancelSearch() override {}
    JoinResult Join(const JoinRequest&, JoinAnswer&) override { return JoinResult::Failed; }
    bool Send(PlayerId to, const void* data, size_t size, Channel channel) override {
        bytes += size;
        if (keep) {
            const auto* first = static_cast<const uint8_t*>(data);
            sent.push_back({to, std::vector<uint8_t>(first, first + size), channel});
        }
        return true;
    }
    void Disconnect(PlayerId) override {}
    void Close() override {}
    bool Poll(NetEvent&) override { return false; }

    bool keep = true;  // false: only the byte count
    size_t bytes = 0;
    std::vector<Sent> sent;
};

}  // namespace platform::net

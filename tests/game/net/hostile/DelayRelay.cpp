/*
 * Relays UDP datagrams between local senders and one target port, holding each for a fixed delay.
 * The constructor opens the front socket and starts a thread that runs Run, which alone owns the
 * sender tables and the queue of held datagrams. Each round of Run waits briefly, reads whatever
 * has arrived into the queue, then sends what is due. Only the stop and silent flags change from
 * outside while the thread runs, and both are atomic. The destructor stops the thread before it
 * closes the front socket.
 */
#include "DelayRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A non-blocking UDP socket bound to address:0 (host order); -1 when it cannot be had.
int RelaySocket(uint32_t address) {
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (socket < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(address);
    if (bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        close(socket);
        return -1;
    }
    return socket;
}

uint64_t SenderKey(const sockaddr_in& address) { return uint64_t(ntohl(address.sin_addr.s_addr)) << 16 | ntohs(address.sin_port); }

// A datagram on its way: from which socket it leaves, to where, and when.
struct HeldDatagram {
    Clock::time_point due;
    int socket;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
};

// Senders the relay speaks for at most: further ones are not relayed.
constexpr size_t kSendersLimit = 256;

}  // namespace

DelayRelay::DelayRelay(uint16_t target, int32_t delayMs, const char* backAddress) {
    m_front = RelaySocket(INADDR_LOOPBACK);
    // No thread starts and the port stays 0, which tells the caller that the relay is not there.
    if (m_front < 0) return;
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (getsockname(m_front, reinterpret_cast<sockaddr*>(&bound), &length) == 0) m_port = ntohs(bound.sin_port);
    // Started last, since Run uses m_front. The address is copied into a string, so the caller's
    // pointer need not outlive the constructor.
    m_thread = std::thread([this, target, delayMs, back = std::string(backAddress)] { Run(target, delayMs, back); });
}

DelayRelay::~DelayRelay() {
    m_stop = true;
    // Run polls and sends on the front socket until it returns, so the join has to come before the
    // close.
    if (m_thread.joinable()) m_thread.join();
    if (m_front >= 0) close(m_front);
}

void DelayRelay::Run(uint16_t target, int32_t delayMs, std::string backAddress) {
    in_addr back{};
    inet_pton(AF_INET, backAddress.c_str(), &back);
    sockaddr_in host{};
    host.sin_family = AF_INET;
    host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    host.sin_port = htons(target);
    const auto delay = std::chrono::milliseconds(delayMs);
    std::map<uint64_t, int> outbound;                // sender -> the socket that speaks for it
    std::map<int, sockaddr_in> senders;              // that socket -> the sender
    std::deque<HeldDatagram> held;                           // in the order due (one delay for all)
    // Larger than any UDP payload over IPv4, so no datagram is cut short.
    uint8_t bytes[65536];
    while (!m_stop) {
        // Rebuilt each round, so a socket opened while reading is first watched in the next one.
        std::vector<pollfd> watched{{m_front, POLLIN, 0}};
        for (const auto& [socket, sender] : senders) watched.push_back({socket, POLLIN, 0});
        int wait = 1;
        if (!held.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(held.front().due - Clock::now()).count();
            // At most 1 ms, which also bounds how long a stop request waits on poll; 0 when the
            // front datagram is already due.
            wait = int(std::clamp<long long>(left, 0, 1));
        }
        poll(watched.data(), watched.size(), wait);
        // One time for the whole round: with a single delay, due times never decrease along the
        // queue, so its front is always the earliest.
        const Clock::time_point now = Clock::now();
        for (const pollfd& entry : watched) {
            if ((entry.revents & POLLIN) == 0) continue;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            for (ssize_t size; (size = recvfrom(entry.fd, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr*>(&from), &length)) >= 0;
                 length = sizeof from) {
                // Datagrams are still read while silent, so they are lost and do not pile up in
                // the socket. Those already held still leave when due.
                if (m_silent) continue;
                if (entry.fd == m_front) {
                    auto found = outbound.find(SenderKey(from));
                    if (found == outbound.end()) {
                        const int socket = outbound.size() < kSendersLimit ? RelaySocket(ntohl(back.s_addr)) : -1;
                        // Drops this datagram only; the loop goes on reading those of other
                        // senders.
                        if (socket < 0) continue;
                        found = outbound.emplace(SenderKey(from), socket).first;
                        senders[socket] = from;
                    }
                    held.push_back({now + delay, found->second, host, {bytes, bytes + size}});
                } else if (SenderKey(from) == SenderKey(host)) {
                    held.push_back({now + delay, m_front, senders[entry.fd], {bytes, bytes + size}});
                }
            }
        }
        while (!held.empty() && held.front().due <= Clock::now()) {
            const HeldDatagram& out = held.front();
            sendto(out.socket, out.bytes.data(), out.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&out.to), sizeof out.to);
            held.pop_front();
        }
    }
    // Sender sockets stay open until here, because held datagrams refer to them by number.
    // Whatever is still held at the stop is not sent.
    for (const auto& [socket, sender] : senders) close(socket);
}

#pragma once
// A forger on the same network: UDP datagrams to 127.0.0.1 with any sender address and port
// (through a raw socket, which takes root), and ENet's own commands written by hand.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "HostilePeers.h"

// A sender address on the loopback network, in host order: 127.a.b.c.
constexpr uint32_t LoopbackHost(uint8_t a, uint8_t b, uint8_t c) { return 0x7F000000u | uint32_t(a) << 16 | uint32_t(b) << 8 | c; }

class ForgedSender {
public:
    ForgedSender();
    ~ForgedSender();
    ForgedSender(const ForgedSender&) = delete;
    ForgedSender& operator=(const ForgedSender&) = delete;
    // False where raw sockets are not allowed (not root).
    bool IsOpen() const { return m_socket >= 0; }
    // One datagram to 127.0.0.1:toPort as if from fromAddress (host order):fromPort.
    void Send(uint32_t fromAddress, uint16_t fromPort, uint16_t toPort, const Bytes& payload) const;

private:
    int m_socket = -1;
};

// ENet's datagrams as the game's hosts send them, with the checksum in the header. A connection
// request's is seeded with 0, so anyone makes it right; any other's with the connection's
// connectID, which the forger only guesses (guessedId).

// ENet's connection request, as a fresh peer sends it.
Bytes EnetConnectRequest(uint32_t connectId, uint32_t data);
// ENet's disconnect for the peer at index with the 2-bit session given; reliable (as ENet's
// own) or not.
Bytes EnetDisconnect(uint16_t index, uint8_t session, uint32_t guessedId, uint32_t data, bool reliable);
// `count` unreliable sends of payload on channel to the peer at index with the session given, in
// one datagram, numbered on from firstSequence (each must be above the channel's last).
Bytes EnetUnreliableSends(uint16_t index, uint8_t session, uint32_t guessedId, uint8_t channel, uint16_t firstSequence,
                          uint16_t count, const Bytes& payload);

// One forged datagram of a flood: its sender and bytes.
struct Forged {
    uint32_t fromAddress = 0;
    uint16_t fromPort = 0;
    Bytes bytes;
};

// Forged datagrams to 127.0.0.1:port, make(n) for the n-th, `perSecond` a second on a thread of
// their own while the object lives.
class ForgedFlood {
public:
    ForgedFlood(const ForgedSender& sender, uint16_t port, uint32_t perSecond, std::function<Forged(uint64_t)> make);
    ~ForgedFlood();
    ForgedFlood(const ForgedFlood&) = delete;
    ForgedFlood& operator=(const ForgedFlood&) = delete;
    uint64_t Sent() const { return m_sent; }

private:
    void Run(const ForgedSender& sender, uint16_t port, uint32_t perSecond, std::function<Forged(uint64_t)> make);
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_sent{0};
    std::thread m_thread;
};

// ENet connection requests from real senders (each a port of its own, taken in turn) that ask for
// the host's tickets as the game does, then never acknowledge the host's answers: `perSecond` a
// second, on a thread of their own while the object lives. From `senders` ports at one address,
// or from `ports` ports at each of many addresses.
class TicketedHalfOpenFlood {
public:
    TicketedHalfOpenFlood(uint16_t port, uint32_t perSecond, const char* bindAddress = "127.0.0.8", size_t senders = 1);
    TicketedHalfOpenFlood(uint16_t port, uint32_t perSecond, std::vector<std::string> addresses, size_t ports = 1);
    ~TicketedHalfOpenFlood();
    TicketedHalfOpenFlood(const TicketedHalfOpenFlood&) = delete;
    TicketedHalfOpenFlood& operator=(const TicketedHalfOpenFlood&) = delete;
    // Requests sent with a ticket so far, and datagrams the host sent the senders besides their
    // tickets (those read so far).
    uint64_t Sent() const { return m_sent; }
    uint64_t Answers() const { return m_answers; }

private:
    void Run(uint16_t port, uint32_t perSecond, const std::vector<std::string>& addresses, size_t ports);
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_sent{0}, m_answers{0};
    std::thread m_thread;
};

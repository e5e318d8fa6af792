#pragma once
// A player far away, on 127.0.0.1: a UDP relay that holds every datagram for a delay each way.
// What reaches its port goes on to 127.0.0.1:target from a socket of its own for each sender
// (bound to backAddress, so that the host sees the player there), and what the host answers to
// that socket goes back to the sender, each after the delay. Runs on a thread of its own while
// the object lives.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class DelayRelay {
public:
    DelayRelay(uint16_t target, int32_t delayMs, const char* backAddress = "127.0.0.1");
    ~DelayRelay();
    DelayRelay(const DelayRelay&) = delete;
    DelayRelay& operator=(const DelayRelay&) = delete;
    // The port to reach the target through; 0 when the relay could not be set up.
    uint16_t Port() const { return m_port; }
    // While silent, the link is down: what reaches the relay either way is lost.
    void SetSilent(bool silent) { m_silent = silent; }

private:
    void Run(uint16_t target, int32_t delayMs, std::string backAddress);
    int m_front = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_silent{false};
    std::thread m_thread;
};

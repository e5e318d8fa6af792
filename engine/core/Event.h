#pragma once
// Auto-reset event: Set lets one wait through (the signal stays until a wait consumes it or
// Reset clears it). Besides the signal the event keeps a flag of its own, true after Set and
// false after Reset; a wait that consumes the signal leaves the flag as it was.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class CEvent {
public:
    CEvent() = default;
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;
    virtual ~CEvent() = default;

    // Signals the event; returns 1.
    virtual int32_t Set();
    // Clears signal and flag; returns 1.
    virtual int32_t Reset();
    // Waits up to the given milliseconds (negative: no limit). 0 signalled, 1 time-out.
    virtual int32_t Wait(int32_t milliseconds);
    // The flag (may lag on other threads).
    virtual bool IsSet() const;

    // Waits until one of the events is signalled and consumes that one signal (the lowest
    // index wins when several are). Returns its index, or -1 on time-out.
    static int32_t WaitAny(CEvent* const* events, size_t count, int32_t milliseconds);

private:
    // One waiting thread; every Set of an event it watches wakes it to look again.
    struct Watcher {
        std::mutex mutex;
        std::condition_variable wake;
        bool woken = false;
    };

    bool TryConsume();
    void AddWatcher(Watcher* watcher);
    void RemoveWatcher(Watcher* watcher);

    std::mutex m_mutex;
    bool m_signalled = false;
    std::vector<Watcher*> m_watchers;
    std::atomic<bool> m_flag{false};
};

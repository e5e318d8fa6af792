/*
 * Hands signals from setting threads to waiting ones. A waiter puts one stack-allocated Watcher on
 * every event it waits for, tries to consume a signal, and sleeps on the watcher when there is
 * none. Locks are taken in one order, event before watcher.
 */
#include "engine/core/Event.h"

#include <algorithm>
#include <chrono>

int32_t CEvent::Set() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_flag.store(true, std::memory_order_relaxed);
    m_signalled = true;
    for (Watcher* watcher : m_watchers) {
        std::lock_guard<std::mutex> wakeLock(watcher->mutex);
        watcher->woken = true;
        watcher->wake.notify_one();
    }
    return 1;
}

int32_t CEvent::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_flag.store(false, std::memory_order_relaxed);
    m_signalled = false;
    return 1;
}

int32_t CEvent::Wait(int32_t milliseconds) {
    CEvent* self = this;
    return WaitAny(&self, 1, milliseconds) == 0 ? 0 : 1;
}

bool CEvent::IsSet() const { return m_flag.load(std::memory_order_relaxed); }

bool CEvent::TryConsume() {
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool signalled = m_signalled;
    m_signalled = false;
    return signalled;
}

void CEvent::AddWatcher(Watcher* watcher) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_watchers.push_back(watcher);
}

void CEvent::RemoveWatcher(Watcher* watcher) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_watchers.erase(std::find(m_watchers.begin(), m_watchers.end(), watcher));
}

int32_t CEvent::WaitAny(CEvent* const* events, size_t count, int32_t milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    Watcher watcher;
    for (size_t i = 0; i < count; ++i) {
        // Registering comes before the first look at the signals, so a Set between that look and
        // the sleep leaves woken true and is not missed.
        events[i]->AddWatcher(&watcher);
    }
    int32_t result = -1;
    for (;;) {
        for (size_t i = 0; i < count && result < 0; ++i) {
            if (events[i]->TryConsume()) {
                result = static_cast<int32_t>(i);
            }
        }
        if (result >= 0) {
            break;
        }
        std::unique_lock<std::mutex> lock(watcher.mutex);
        const auto woken = [&] { return watcher.woken; };
        if (milliseconds < 0) {
            watcher.wake.wait(lock, woken);
        } else if (!watcher.wake.wait_until(lock, deadline, woken)) {
            break;
        }
        // Cleared before the next scan: a Set during that scan raises it again and causes another
        // one.
        watcher.woken = false;
    }
    // RemoveWatcher needs the mutex that Set holds while waking, so after this loop no Set can
    // still touch the watcher on this stack.
    for (size_t i = 0; i < count; ++i) {
        events[i]->RemoveWatcher(&watcher);
    }
    return result;
}

#pragma once
// A critical section with wait and notify. Every operation requires the calling thread to
// hold the monitor (CIllegalMonitorStateException otherwise). Wait leaves the monitor exactly
// once, so a waiting thread must hold it once.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/CountedPtr.h"
#include "engine/core/CriticalSection.h"
#include "engine/core/Event.h"
#include "engine/core/ThreadId.h"

class CMonitor : public CCriticalSection {
public:
    // Waits up to the given milliseconds (negative: no limit) for a notification.
    // 0 notified, 1 time-out.
    int32_t Wait(int32_t milliseconds);
    // Wakes the waiter that began waiting last (it stays listed until it has woken); 0 when
    // nobody waits.
    int32_t Notify();
    void NotifyAll();
    // Wakes every wait of the given thread.
    void NotifyThread(uint32_t threadId);
    // Drops every waiter of the given thread, keeping the others' order.
    void RemoveWaiters(uint32_t threadId);

    size_t GetWaiterCount() const;

private:
    struct CWaiter {
        CEvent event;
        uint32_t threadId = kNoThreadId;
    };

    void CheckOwner() const;

    std::vector<CCountedPtr<CWaiter>> m_waiters;
};

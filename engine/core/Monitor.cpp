/*
 * Threads sleep in Wait on an event of their own, and a thread that holds the monitor wakes them
 * by setting those events. The critical section itself guards the waiter list, so each operation
 * checks ownership first. A woken thread must enter the monitor again before it can unlist itself
 * and return.
 */
#include "engine/core/Monitor.h"

#include <algorithm>

#include "engine/core/Exception.h"

void CMonitor::CheckOwner() const {
    if (!IsOwner()) {
        throw CIllegalMonitorStateException();
    }
}

int32_t CMonitor::Wait(int32_t milliseconds) {
    CheckOwner();
    CCountedPtr<CWaiter> waiter;
    waiter.Reset(new CWaiter, true);
    waiter->threadId = GetCurrentThreadId();
    // Listed before Leave, so the next thread to enter already finds this waiter. The local
    // pointer keeps the event alive even if RemoveWaiters drops the entry meanwhile.
    m_waiters.push_back(waiter);
    Leave();
    const int32_t result = waiter->event.Wait(milliseconds);
    Enter();
    RemoveWaiters(waiter->threadId);
    return result;
}

int32_t CMonitor::Notify() {
    CheckOwner();
    if (m_waiters.empty()) {
        return 0;
    }
    return m_waiters.back()->event.Set();
}

void CMonitor::NotifyAll() {
    CheckOwner();
    for (const CCountedPtr<CWaiter>& waiter : m_waiters) {
        waiter->event.Set();
    }
}

void CMonitor::NotifyThread(uint32_t threadId) {
    CheckOwner();
    for (const CCountedPtr<CWaiter>& waiter : m_waiters) {
        if (waiter->threadId == threadId) {
            waiter->event.Set();
        }
    }
}

void CMonitor::RemoveWaiters(uint32_t threadId) {
    CheckOwner();
    std::erase_if(m_waiters, [threadId](const CCountedPtr<CWaiter>& waiter) {
        return waiter->threadId == threadId;
    });
}

size_t CMonitor::GetWaiterCount() const {
    CheckOwner();
    return m_waiters.size();
}

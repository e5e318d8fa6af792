/*
 * Tracks threads in two lists under one monitor: running bodies as plain pointers, and registered
 * threads as counted records that keep them alive. A thread enters and leaves the running list
 * itself, and both steps notify the monitor, on which StopAll and WaitAll sleep before they check
 * the lists again. The record of an ended thread is first marked, then dropped by one of those
 * two.
 */
#include "engine/core/ThreadManager.h"

#include <algorithm>

#include "engine/core/CriticalLock.h"
#include "engine/core/DebugLog.h"
#include "engine/core/EngineLocks.h"

namespace {
constinit CEngineSingleton<CThreadManager> g_threadManager(ThreadManagerLock,
                                                           [] { g_threadManager.Destroy(); });
}  // namespace

CThreadManager& CThreadManager::GetInstance() { return g_threadManager.Get(); }

CThreadManager::~CThreadManager() = default;

void CThreadManager::AddRunning(CThread* thread) {
    CCriticalLock lock(m_monitor);
    m_running.push_back(thread);
    m_monitor.NotifyAll();
}

void CThreadManager::RemoveRunning(CThread* thread) {
    CCriticalLock lock(m_monitor);
    const auto it = std::find(m_running.begin(), m_running.end(), thread);
    if (it != m_running.end()) {
        m_running.erase(it);
    }
    // Only marked, not erased: this runs on the ending thread, and dropping the last reference
    // here would destroy the thread object from within its own thread.
    for (CThreadRecord& record : m_records) {
        if (record.thread.Get() == thread) {
            record.active = false;
        }
    }
    m_monitor.NotifyAll();
}

bool CThreadManager::StopAll() {
    {
        // The flag has its own lock and stays set until BeginFrame, so a second caller leaves
        // without waiting for the threads.
        CCriticalLock lock(m_flagLock);
        if (m_stopping) {
            return false;
        }
        m_stopping = true;
    }
    const uint32_t caller = GetCurrentThreadId();
    CCriticalLock lock(m_monitor);
    DropEndedRecords();
    // The request is repeated after each wake-up, so that threads which began meanwhile are asked
    // too. A caller that is itself in the running list is also asked.
    while (OthersRemain(caller)) {
        for (CThread* thread : m_running) {
            thread->RequestStop();
        }
        m_monitor.Wait(-1);
        DropEndedRecords();
    }
    return true;
}

bool CThreadManager::OthersRemain(uint32_t caller) const {
    // The caller may be the one running thread and the one record, so a registered thread can call
    // StopAll without waiting for itself. For a caller in neither list, both must be empty.
    if (m_running.size() > 1 || (m_running.size() == 1 && m_running[0]->GetThreadId() != caller)) {
        return true;
    }
    if (m_records.empty()) {
        return false;
    }
    return m_records.size() > 1 || m_records[0].thread->GetThreadId() != caller;
}

void CThreadManager::BeginFrame() {
    CCriticalLock lock(m_flagLock);
    m_stopping = false;
}

void CThreadManager::WaitAll() {
    CCriticalLock lock(m_monitor);
    for (;;) {
        DropEndedRecords();
        if (m_running.empty() && m_records.empty()) {
            return;
        }
        m_monitor.Wait(-1);
    }
}

void CThreadManager::AddRecord(const CCountedPtr<CThread>& thread) {
    CCriticalLock lock(m_monitor);
    m_records.push_back(CThreadRecord{thread, true});
}

int32_t CThreadManager::RegistThread(const CCountedPtr<CThread>& thread) {
    // Recorded before the start, so that even a body that ends at once finds its record to mark;
    // an active record added afterwards would keep WaitAll waiting.
    AddRecord(thread);
    DebugPrint("  RegistThread完了");
    const int32_t result = thread->Start();
    if (result != 0) {
        CCriticalLock lock(m_monitor);
        DropFailedRecord(thread.Get());
        m_monitor.NotifyAll();
    }
    return result;
}

void CThreadManager::DropEndedRecords() {
    std::erase_if(m_records, [](const CThreadRecord& record) { return !record.active; });
}

// A thread whose body never began would keep WaitAll waiting forever.
void CThreadManager::DropFailedRecord(const CThread* thread) {
    // Still running means that a restart from its own thread was refused; the record stays until
    // RemoveRunning marks it.
    if (std::find(m_running.begin(), m_running.end(), thread) != m_running.end()) {
        return;
    }
    const auto it = std::find_if(m_records.rbegin(), m_records.rend(), [thread](const CThreadRecord& record) {
        return record.thread.Get() == thread;
    });
    if (it != m_records.rend()) {
        // The search from the back finds the newest record, and base() lies one past its element,
        // hence the next: with records A, B, A the match for A is index 2.
        m_records.erase(std::next(it).base());
    }
}

size_t CThreadManager::GetRunningCount() {
    CCriticalLock lock(m_monitor);
    return m_running.size();
}

size_t CThreadManager::GetRecordCount() {
    CCriticalLock lock(m_monitor);
    return m_records.size();
}

int32_t RegistThread(CThread* thread) {
    if (!thread) {
        return -1;
    }
    CCountedPtr<CThread> owned;
    owned.Reset(thread, true);
    return CThreadManager::GetInstance().RegistThread(owned);
}

#pragma once
// Knows every running CThread and owns the threads handed to RegistThread. A record of a
// registered thread is dropped (deleting the thread) at the next StopAll or WaitAll check
// after its body has ended.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/CountedPtr.h"
#include "engine/core/CriticalSection.h"
#include "engine/core/Monitor.h"
#include "engine/core/Thread.h"

class CThreadManager {
public:
    // The process-wide manager, created on first use.
    static CThreadManager& GetInstance();

    CThreadManager() = default;
    CThreadManager(const CThreadManager&) = delete;
    CThreadManager& operator=(const CThreadManager&) = delete;

    // Called by a thread when its body begins and ends.
    virtual void AddRunning(CThread* thread);
    virtual void RemoveRunning(CThread* thread);
    // Requests a stop of the running threads and waits until none but the caller is left.
    // Only the first call acts; later ones return false at once.
    virtual bool StopAll();
    // Waits until no thread runs and every registered thread has ended.
    virtual void WaitAll();
    // A new process frame begins: its StopAll acts again (one per frame).
    void BeginFrame();
    virtual ~CThreadManager();
    virtual void AddRecord(const CCountedPtr<CThread>& thread);

    // Records the thread and starts it; returns Start's result. A thread that did not start
    // is dropped (and so deleted) at once.
    int32_t RegistThread(const CCountedPtr<CThread>& thread);

    size_t GetRunningCount();
    size_t GetRecordCount();

private:
    struct CThreadRecord {
        CCountedPtr<CThread> thread;
        bool active = true;
    };

    // The monitor is held by the callers of these.
    void DropEndedRecords();
    void DropFailedRecord(const CThread* thread);
    bool OthersRemain(uint32_t caller) const;

    std::vector<CThread*> m_running;
    std::vector<CThreadRecord> m_records;
    CMonitor m_monitor;
    bool m_stopping = false;
    CCriticalSection m_flagLock;
};

// Hands a thread to the thread manager, which owns it from then on, and starts it. Returns
// Start's result (0 once the body has begun, -1 when the thread could not be created, and
// -1 for a null thread, which is refused).
int32_t RegistThread(CThread* thread);

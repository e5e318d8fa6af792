#pragma once
// The engine's thread object: a stop request, interruption and a monitor of its own.
// Subclasses put the body in Run, or a runnable target is given. Start creates the system
// thread, which registers with the thread manager, runs the body and unregisters.
// The object is never deleted by its own thread; deleting it stops and joins the thread first
// (a subclass whose Run may still be running stops it in its own destructor).
#include <atomic>
#include <cstdint>
#include <thread>

#include "engine/core/CountedPtr.h"
#include "engine/core/CriticalSection.h"
#include "engine/core/Event.h"
#include "engine/core/Monitor.h"

// A body a thread can run instead of its own Run.
class CRunnable {
public:
    virtual void Run() = 0;
    virtual ~CRunnable() = default;
};

class CThread {
public:
    CThread() = default;
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Sets the target, then Start.
    virtual int32_t Start(const CCountedPtr<CRunnable>& target);
    // Stops a thread that still runs, then starts a new one and returns once its body has
    // begun: 0, or -1 when the thread could not be created. Called by the body on its own
    // thread, it only requests the stop and returns -1.
    virtual int32_t Start();
    virtual void SetTarget(const CCountedPtr<CRunnable>& target);
    // 0 stopped (or nothing to stop), 1 the join failed, 2 called by the thread itself.
    virtual int32_t Stop();
    // Runs the body on the calling thread; returns 0.
    virtual int32_t RunHere();
    virtual bool IsStarted() const;
    // True until a stop is requested (also before the first Start).
    virtual bool IsRunning() const;
    // Wakes the thread's waits on its own monitor and marks it stopping.
    virtual void RequestStop();
    // Id of the thread that runs the body; kNoThreadId when none.
    virtual uint32_t GetThreadId() const;
    // Waits on the thread's monitor, which the caller must hold (once). Throws
    // CInterruptedException when interrupted before or during the wait.
    // 0 notified, 1 time-out.
    virtual int32_t Wait(int32_t milliseconds);
    // Sleeps until the time runs out (false) or a stop request comes (true). Throws
    // CInterruptedException when interrupted before or during the sleep.
    virtual bool Sleep(int32_t milliseconds);
    // Monitor notifications; the caller must hold the monitor.
    virtual int32_t Notify();
    virtual void NotifyAll();
    // Wakes the thread's waits and sleeps with CInterruptedException.
    virtual void Interrupt();
    virtual bool IsInterrupted() const;
    // Reports a pending interruption once, clearing it.
    virtual bool Interrupted();
    virtual ~CThread();

    CMonitor& GetMonitor() { return m_monitor; }

protected:
    // The body; nothing by default.
    virtual void Run();

private:
    static void ThreadProc(CThread* self, uint32_t id);
    void RunBody(const CCountedPtr<CRunnable>& target);
    void ResetEvents();
    int32_t Join(std::thread& handle);

    std::thread m_handle;
    std::atomic<uint32_t> m_threadId{kNoThreadId};
    CEvent m_stopEvent;
    CEvent m_startedEvent;
    CEvent m_interruptEvent;
    CCriticalSection m_lock;
    CCountedPtr<CRunnable> m_target;
    CMonitor m_monitor;
};

#include "engine/core/Thread.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "engine/core/CriticalLock.h"
#include "engine/core/DebugLog.h"
#include "engine/core/Exception.h"
#include "engine/core/ThreadManager.h"

int32_t CThread::Start(const CCountedPtr<CRunnable>& target) {
    CCriticalLock lock(m_lock);
    m_target = target;
    return Start();
}

int32_t CThread::Start() {
    CCriticalLock lock(m_lock);
    DebugPrint("  CriticalLock 完了");
    if (Stop() == 2) {
        // Called by the body on its own thread, which cannot be joined from inside: the
        // restart is refused and the body goes on, asked to stop.
        DebugPrint("● CreateThread Error!! (Start from its own thread)");
        return -1;
    }
    DebugPrint("  StopThread 完了");
    ResetEvents();
    DebugPrint("  InitEvent 完了");
    const uint32_t id = ReserveThreadId();
    m_threadId.store(id);
    try {
        m_handle = std::thread(&CThread::ThreadProc, this, id);
    } catch (const std::system_error&) {
        m_threadId.store(kNoThreadId);
        DebugPrint("● CreateThread Error!!");
        return -1;
    }
    DebugPrint("○ CreateThread   / ID [0x%08X]", id);
    // The lock stays held: the new thread takes it only after the started event.
    return m_startedEvent.Wait(-1);
}

void CThread::SetTarget(const CCountedPtr<CRunnable>& target) {
    CCriticalLock lock(m_lock);
    m_target = target;
}

int32_t CThread::Stop() {
    CCriticalLock lock(m_lock);
    RequestStop();
    if (!m_handle.joinable()) {
        return 0;
    }
    if (m_threadId.load() == GetCurrentThreadId()) {
        return 2;
    }
    std::thread handle = std::move(m_handle);
    const uint32_t id = m_threadId.exchange(kNoThreadId);
    if (Join(handle) != 0) {
        return 1;
    }
    DebugPrint("● StopThread / ID [0x%08X]", id);
    return 0;
}

// Joins with the thread's lock fully released (also the holds of an enclosing Start): the
// ending thread takes it in its last RequestStop.
int32_t CThread::Join(std::thread& handle) {
    const int32_t depth = m_lock.GetCount();
    for (int32_t i = 0; i < depth; ++i) {
        m_lock.Leave();
    }
    int32_t result = 0;
    try {
        handle.join();
    } catch (const std::system_error&) {
        handle.detach();
        result = 1;
    }
    for (int32_t i = 0; i < depth; ++i) {
        m_lock.Enter();
    }
    return result;
}

int32_t CThread::RunHere() {
    Stop();
    ResetEvents();
    m_threadId.store(GetCurrentThreadId());
    CThreadManager::GetInstance().AddRunning(this);
    m_startedEvent.Set();
    Run();
    m_startedEvent.Reset();
    CThreadManager::GetInstance().RemoveRunning(this);
    m_threadId.store(kNoThreadId);
    return 0;
}

bool CThread::IsStarted() const { return m_startedEvent.IsSet(); }

bool CThread::IsRunning() const { return !m_stopEvent.IsSet(); }

void CThread::RequestStop() {
    CCriticalLock lock(m_lock);
    CCriticalLock monitorLock(m_monitor);
    m_monitor.NotifyThread(m_threadId.load());
    m_stopEvent.Set();
    m_startedEvent.Reset();
}

uint32_t CThread::GetThreadId() const { return m_threadId.load(); }

int32_t CThread::Wait(int32_t milliseconds) {
    if (Interrupted()) {
        throw CInterruptedException();
    }
    const int32_t result = m_monitor.Wait(milliseconds);
    if (Interrupted()) {
        throw CInterruptedException();
    }
    return result;
}

bool CThread::Sleep(int32_t milliseconds) {
    if (Interrupted()) {
        throw CInterruptedException();
    }
    CEvent* const events[] = {&m_stopEvent, &m_interruptEvent};
    const int32_t woken = CEvent::WaitAny(events, 2, milliseconds);
    if (Interrupted()) {
        throw CInterruptedException();
    }
    return woken >= 0;
}

int32_t CThread::Notify() { return m_monitor.Notify(); }

void CThread::NotifyAll() { m_monitor.NotifyAll(); }

void CThread::Interrupt() {
    CCriticalLock monitorLock(m_monitor);
    m_monitor.NotifyThread(m_threadId.load());
    m_interruptEvent.Set();
}

bool CThread::IsInterrupted() const { return m_interruptEvent.IsSet(); }

bool CThread::Interrupted() {
    CCriticalLock monitorLock(m_monitor);
    const bool interrupted = m_interruptEvent.IsSet();
    m_interruptEvent.Reset();
    return interrupted;
}

CThread::~CThread() { CThread::Stop(); }

void CThread::Run() {}

void CThread::ResetEvents() {
    m_stopEvent.Reset();
    m_interruptEvent.Reset();
    m_startedEvent.Reset();
}

void CThread::ThreadProc(CThread* self, uint32_t id) {
    AdoptThreadId(id);
    self->m_threadId.store(id);
    CThreadManager::GetInstance().AddRunning(self);
    // The creator holds the lock until the started event, so the target cannot change here.
    CCountedPtr<CRunnable> target = self->m_target;
    self->m_startedEvent.Set();
    self->RunBody(target);
    self->RequestStop();
    CThreadManager::GetInstance().RemoveRunning(self);
    // From here on the object may already be gone (its owner may delete it once it ended).
    target.Clear();
}

void CThread::RunBody(const CCountedPtr<CRunnable>& target) {
    try {
        if (target.IsNull()) {
            Run();
        } else {
            target->Run();
            CCriticalLock lock(m_lock);
            m_target.Clear();
        }
    } catch (const CException& e) {
        // Nothing handles engine exceptions: report the misuse and end the program.
        const std::string message = e.GetMessage();
        DebugPrint("%s", message.c_str());
        std::fprintf(stderr, "%s\n", message.c_str());
        std::abort();
    }
}

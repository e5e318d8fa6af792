#pragma once
// The engine locks: process-wide sections that guard the creation and destruction of the
// engine singletons. Each exists from its first use to the end of the process (never
// destroyed, so no static object can outlive it).
#include <atomic>
#include <cstdlib>

#include "engine/core/CriticalLock.h"
#include "engine/core/CriticalSection.h"

CCriticalSection& HookListsLock();         // start and exit hook lists
CCriticalSection& ShutdownRegistryLock();  // shutdown registry
CCriticalSection& ThreadManagerLock();     // thread manager
CCriticalSection& AppManagerLock();        // application registry
CCriticalSection& SpareLock();             // guards nothing
CCriticalSection& ThreadWindowLock();      // thread window value
CCriticalSection& ImeSwitchLock();         // IME switch

// Engine singleton holder, for a constinit global. The object is built on first use,
// double-checked under its engine lock, and deleted at process exit by the given function
// (which calls Destroy); being registered with atexit when the object is built, it runs after
// every static object built later is gone.
//   constinit CEngineSingleton<CFoo> g_foo(FooLock, [] { g_foo.Destroy(); });
template <class T>
class CEngineSingleton {
public:
    using LockFn = CCriticalSection& (*)();
    using ExitFn = void (*)();

    constexpr CEngineSingleton(LockFn lock, ExitFn destroyAtExit)
        : m_lock(lock), m_destroyAtExit(destroyAtExit) {}
    CEngineSingleton(const CEngineSingleton&) = delete;
    CEngineSingleton& operator=(const CEngineSingleton&) = delete;

    T& Get() {
        if (T* instance = m_instance.load(std::memory_order_acquire)) {
            return *instance;
        }
        CCriticalLock guard(m_lock());
        T* instance = m_instance.load(std::memory_order_relaxed);
        if (!instance) {
            instance = new T();
            m_instance.store(instance, std::memory_order_release);
            std::atexit(m_destroyAtExit);
        }
        return *instance;
    }

    // The object when it exists, null otherwise.
    T* Peek() const { return m_instance.load(std::memory_order_acquire); }

    void Destroy() {
        T* instance = nullptr;
        {
            CCriticalLock guard(m_lock());
            instance = m_instance.exchange(nullptr, std::memory_order_acq_rel);
        }
        delete instance;
    }

private:
    LockFn m_lock;
    ExitFn m_destroyAtExit;
    std::atomic<T*> m_instance{nullptr};
};

#pragma once
// Holds a lock for a scope and leaves it as often as it still holds it. Unlock/Lock release
// the lock around a blocking wait. Belongs to one thread and one scope.
#include <cstdint>

#include "engine/core/Lockable.h"

class CCriticalLock {
public:
    explicit CCriticalLock(CLockable& lock);
    CCriticalLock(const CCriticalLock&) = delete;
    CCriticalLock& operator=(const CCriticalLock&) = delete;
    ~CCriticalLock();

    void Lock();
    // Leaves once when held; nothing otherwise.
    void Unlock();

    int32_t GetHeld() const { return m_held; }

private:
    CLockable* m_lock;
    int32_t m_held = 0;
};

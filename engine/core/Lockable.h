#pragma once
// The lock interface through which CCriticalLock and CMonitor use a lock.
#include <cstdint>

class CLockable {
public:
    // Blocks until the calling thread holds the lock (it may hold it already); returns the
    // calling thread's depth.
    virtual int32_t Enter() = 0;
    virtual void Leave() = 0;
    // True when the calling thread holds the lock.
    virtual bool IsOwner() const = 0;
    virtual ~CLockable() = default;
};

/*
 * Each slot number makes its own template instance and so its own static lock. Slots must stay
 * distinct, or two names would share one section. C++ makes the first-use construction
 * thread-safe.
 */
#include "engine/core/EngineLocks.h"

namespace {
// Built on first use and never destroyed.
template <int Slot>
CCriticalSection& EngineLock() {
    static CCriticalSection* const lock = new CCriticalSection();
    return *lock;
}
}  // namespace

CCriticalSection& HookListsLock() { return EngineLock<0>(); }
CCriticalSection& ShutdownRegistryLock() { return EngineLock<1>(); }
CCriticalSection& ThreadManagerLock() { return EngineLock<2>(); }
CCriticalSection& AppManagerLock() { return EngineLock<3>(); }
CCriticalSection& SpareLock() { return EngineLock<4>(); }
CCriticalSection& ThreadWindowLock() { return EngineLock<5>(); }
CCriticalSection& ImeSwitchLock() { return EngineLock<6>(); }

/*
 * Counts its own Enters in m_held, so that the destructor pays back exactly those Unlock has not.
 */
#include "engine/core/CriticalLock.h"

CCriticalLock::CCriticalLock(CLockable& lock) : m_lock(&lock) { Lock(); }

CCriticalLock::~CCriticalLock() {
    for (; m_held > 0; --m_held) {
        m_lock->Leave();
    }
}

void CCriticalLock::Lock() {
    m_lock->Enter();
    ++m_held;
}

void CCriticalLock::Unlock() {
    if (m_held > 0) {
        --m_held;
        m_lock->Leave();
    }
}

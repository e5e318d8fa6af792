/*
 * Ties a map's lifetime to the shutdown registry: construction adds the map, and destruction
 * removes it unless it was detached first.
 */
#include "engine/core/ThreadValueMap.h"

#include "engine/core/ShutdownRegistry.h"

CThreadValueMapBase::CThreadValueMapBase() { CShutdownRegistry::GetInstance().Add(this); }

void CThreadValueMapBase::SetDetached(bool detached) { m_detached.store(detached); }

CThreadValueMapBase::~CThreadValueMapBase() {
    if (!m_detached.load()) {
        CShutdownRegistry::GetInstance().Remove(this);
    }
}

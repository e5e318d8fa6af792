/*
 * Keeps one list of thread value maps and detaches them at shutdown. Maps enter and leave through
 * Add and Remove; the exit hook registered by the constructor ends in NotifyShutdown, which
 * empties the list. Every access to the list holds m_lock.
 */
#include "engine/core/ShutdownRegistry.h"

#include <algorithm>

#include "engine/core/CriticalLock.h"
#include "engine/core/EngineLocks.h"
#include "engine/core/Hook.h"
#include "engine/core/ThreadSystem.h"
#include "engine/core/ThreadValueMap.h"

namespace {
// constinit requires static initialization, so the object is ready before any dynamic initializer
// runs.
constinit CEngineSingleton<CShutdownRegistry> g_registry(ShutdownRegistryLock, [] { g_registry.Destroy(); });

void NotifyShutdownHook(void* registry) { static_cast<CShutdownRegistry*>(registry)->NotifyShutdown(); }
}  // namespace

CShutdownRegistry& CShutdownRegistry::GetInstance() { return g_registry.Get(); }

CShutdownRegistry::CShutdownRegistry() { AddExitHook(new CObjectHook(NotifyShutdownHook, this)); }

void CShutdownRegistry::Add(CThreadValueMapBase* map) {
    CCriticalLock lock(m_lock);
    m_entries.push_back(map);
}

void CShutdownRegistry::Remove(CThreadValueMapBase* map) {
    CCriticalLock lock(m_lock);
    const auto it = std::find(m_entries.begin(), m_entries.end(), map);
    // NotifyShutdown may have emptied the list already, so an absent map is normal.
    if (it != m_entries.end()) {
        m_entries.erase(it);
    }
}

// Forgetting the detached maps keeps the list free of maps destroyed afterwards.
void CShutdownRegistry::NotifyShutdown() {
    // Held until the list is empty, so no map can be added between detaching and forgetting.
    CCriticalLock lock(m_lock);
    for (CThreadValueMapBase* map : m_entries) {
        map->SetDetached(true);
    }
    m_entries.clear();
}

size_t CShutdownRegistry::GetCount() {
    CCriticalLock lock(m_lock);
    return m_entries.size();
}

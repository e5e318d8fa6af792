#pragma once
// Lists the live per-thread value maps. Its exit hook (run when the program's main procedure
// ends) detaches them all, so that maps destroyed later, during static destruction, no longer
// call back here.
#include <cstddef>
#include <vector>

#include "engine/core/CriticalSection.h"

class CThreadValueMapBase;

class CShutdownRegistry {
public:
    // The process-wide registry, created on first use.
    static CShutdownRegistry& GetInstance();

    // Adds the shutdown notification to the exit hooks.
    CShutdownRegistry();
    CShutdownRegistry(const CShutdownRegistry&) = delete;
    CShutdownRegistry& operator=(const CShutdownRegistry&) = delete;

    void Add(CThreadValueMapBase* map);
    // Removes the first occurrence; nothing when absent.
    void Remove(CThreadValueMapBase* map);
    // Detaches every listed map, first to last, and forgets them.
    void NotifyShutdown();

    size_t GetCount();

private:
    std::vector<CThreadValueMapBase*> m_entries;
    CCriticalSection m_lock;
};

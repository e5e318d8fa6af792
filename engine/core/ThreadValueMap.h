#pragma once
// A value per thread: a map from thread id to a cell, guarded by its own lock. Every live map
// is listed in the shutdown registry, which detaches them all at the end of the program's
// main procedure; a detached map no longer calls the registry when it is destroyed.
#include <atomic>
#include <cstdint>
#include <map>

#include "engine/core/CriticalLock.h"
#include "engine/core/CriticalSection.h"
#include "engine/core/ThreadId.h"

class CThreadValueMapBase {
public:
    // Registers with the shutdown registry.
    CThreadValueMapBase();
    CThreadValueMapBase(const CThreadValueMapBase&) = delete;
    CThreadValueMapBase& operator=(const CThreadValueMapBase&) = delete;

    // Frees the calling thread's cell.
    virtual void RemoveCurrent() = 0;
    // Frees every cell.
    virtual void Clear() = 0;
    virtual void SetDetached(bool detached);
    // Leaves the shutdown registry unless detached.
    virtual ~CThreadValueMapBase();

    bool IsDetached() const { return m_detached.load(); }

private:
    std::atomic<bool> m_detached{false};
};

template <class T>
class CThreadValueMap : public CThreadValueMapBase {
public:
    ~CThreadValueMap() override { Clear(); }

    // The calling thread's cell, made (holding T{}) when the thread has none.
    T* GetCell() {
        CCriticalLock lock(m_lock);
        return &m_cells[GetCurrentThreadId()];
    }
    // The calling thread's cell, or null.
    T* FindCell() {
        CCriticalLock lock(m_lock);
        const auto it = m_cells.find(GetCurrentThreadId());
        return it == m_cells.end() ? nullptr : &it->second;
    }
    void Set(const T& value) {
        CCriticalLock lock(m_lock);
        m_cells[GetCurrentThreadId()] = value;
    }
    void RemoveCurrent() override {
        CCriticalLock lock(m_lock);
        m_cells.erase(GetCurrentThreadId());
    }
    void Clear() override {
        CCriticalLock lock(m_lock);
        m_cells.clear();
    }

private:
    std::map<uint32_t, T> m_cells;
    CCriticalSection m_lock;
};

// One value per thread with get and set; a thread that never set one reads T{} (0).
template <class T>
class CThreadValue {
public:
    virtual T Get() { return *m_map.GetCell(); }
    virtual void Set(const T& value) { m_map.Set(value); }
    virtual ~CThreadValue() = default;

private:
    CThreadValueMap<T> m_map;
};

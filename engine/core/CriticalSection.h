#pragma once
// Recursive lock that records its holder and depth, so that misuse is caught and a monitor
// can ask whether the calling thread holds it.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/core/Lockable.h"

class CCriticalSection : public CLockable {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;
    // Destroying a section that is still entered is reported and ends the program.
    ~CCriticalSection() override;

    int32_t Enter() override;
    // Throws CRuntimeException when the calling thread does not hold the section.
    void Leave() override;
    bool IsOwner() const override;

    // Holder's thread id, -1 when free.
    int32_t GetOwner() const { return m_owner.load(std::memory_order_relaxed); }
    // Enters not yet matched by a Leave.
    int32_t GetCount() const { return m_count.load(std::memory_order_relaxed); }

private:
    std::recursive_mutex m_section;
    std::atomic<int32_t> m_owner{-1};
    std::atomic<int32_t> m_count{0};
};

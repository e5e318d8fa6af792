/*
 * Wraps a recursive mutex with an owner id and a depth. Both change only while the mutex is held,
 * so relaxed atomics are enough for a holder checking itself.
 */
#include "engine/core/CriticalSection.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/DebugLog.h"
#include "engine/core/Exception.h"
#include "engine/core/ThreadId.h"

namespace {
int32_t CallerId() { return static_cast<int32_t>(GetCurrentThreadId()); }
}  // namespace

CCriticalSection::~CCriticalSection() {
    if (m_count.load(std::memory_order_relaxed) == 0) {
        return;
    }
    const char* message = "CCriticalSectionをEnterした回数だけLeaveしないまま終了している";
    DebugPrint("%s", message);
    std::fprintf(stderr, "%s\n", message);
    std::abort();
}

int32_t CCriticalSection::Enter() {
    m_section.lock();
    m_owner.store(CallerId(), std::memory_order_relaxed);
    const int32_t count = m_count.load(std::memory_order_relaxed) + 1;
    m_count.store(count, std::memory_order_relaxed);
    return count;
}

void CCriticalSection::Leave() {
    if (!IsOwner()) {
        throw CRuntimeException("CCriticalSectionをEnterしていないのにLeaveしている");
    }
    const int32_t count = m_count.load(std::memory_order_relaxed) - 1;
    m_count.store(count, std::memory_order_relaxed);
    // Only the outermost Leave gives up ownership: after two Enters the count goes 2, 1, 0. The
    // owner is cleared before the unlock, as another thread may store its own id right after it.
    if (count == 0) {
        m_owner.store(-1, std::memory_order_relaxed);
    }
    m_section.unlock();
}

bool CCriticalSection::IsOwner() const {
    return m_owner.load(std::memory_order_relaxed) == CallerId();
}

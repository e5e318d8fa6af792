/*
 * Ids come from one atomic counter and are cached per thread; relaxed order is enough, since only
 * uniqueness matters.
 */
#include "engine/core/ThreadId.h"

#include <atomic>

namespace {
std::atomic<uint32_t> g_nextId{1};
thread_local uint32_t t_id = kNoThreadId;
}  // namespace

uint32_t GetCurrentThreadId() {
    if (t_id == kNoThreadId) {
        t_id = ReserveThreadId();
    }
    return t_id;
}

uint32_t ReserveThreadId() { return g_nextId.fetch_add(1, std::memory_order_relaxed); }

void AdoptThreadId(uint32_t id) { t_id = id; }

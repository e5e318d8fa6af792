/*
 * Keeps one counter per thread in a shared map, with ComLock held across each lookup and change so
 * the two act as one step.
 */
#include "engine/core/Com.h"

#include "engine/core/CriticalLock.h"
#include "engine/core/CriticalSection.h"
#include "engine/core/DebugLog.h"
#include "engine/core/ThreadValueMap.h"

namespace {

CThreadValueMap<int32_t>& ComCounts() {
    static CThreadValueMap<int32_t> counts;
    return counts;
}

// Taken before the counts map's own lock.
CCriticalSection& ComLock() {
    static CCriticalSection lock;
    return lock;
}

}  // namespace

int32_t InitializeCOM() {
    CCriticalLock lock(ComLock());
    CThreadValueMap<int32_t>& counts = ComCounts();
    int32_t* count = counts.FindCell();
    // A released thread keeps its cell with the value 0, so a missing cell and a zero both count
    // as a first call: the count is set to 1 and logged again.
    if (count && *count != 0) {
        ++*count;
        return 0;
    }
    counts.Set(1);
    DebugPrint("○ COM 初期化完了");
    return 0;
}

int32_t UninitializeCOM() {
    CCriticalLock lock(ComLock());
    int32_t* count = ComCounts().FindCell();
    if (!count) {
        return 1;
    }
    if (--*count == 0) {
        DebugPrint("● COM 解放完了");
    }
    return 0;
}

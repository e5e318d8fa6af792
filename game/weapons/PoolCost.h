#pragma once
// What a battle's weapon pools may cost: what each of their entries carries times their entries.
// The projectile and cartridge pools a battle holds at once share one budget (kept by its bullet
// manager). A pool that would take the battle past it is not made, and its weapon fails alone.
#include <cstddef>
#include <cstdint>

#include "engine/core/RefList.h"

// A battle's sample pools take a few megabytes; a list that gives its weapons thousands of
// missiles or tens of thousands of rounds in flight still fits.
constexpr size_t kPoolBudgetBytes = size_t{2} << 30;

// Whether `entries` entries of `entryBytes` each fit in `room` bytes.
constexpr bool PoolFits(uint64_t entries, size_t entryBytes, size_t room) {
    return entryBytes == 0 || entries <= room / entryBytes;
}

// What the pools of the list were counted at together.
template <class Pool>
size_t CountedPoolBytes(const CRefList& pools) {
    size_t bytes = 0;
    for (const CRefObject* o = pools.GetHead(); o; o = o->GetNext()) {
        bytes += static_cast<const Pool*>(o)->GetCountedBytes();
    }
    return bytes;
}

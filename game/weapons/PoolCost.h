#pragma once
// What a weapon's projectile and cartridge pools may cost: what each of their entries carries
// times their entries. A pool that would take more is not made, and its weapon fails alone.
#include <cstddef>
#include <cstdint>

// The sample's largest pools take well under a megabyte; hundreds of missiles or thousands of
// bullets in flight at once fit many times over.
constexpr size_t kMaxPoolBytes = size_t{64} << 20;

// Whether `entries` entries of `entryBytes` each stay within kMaxPoolBytes.
constexpr bool PoolFits(uint64_t entries, size_t entryBytes) {
    return entryBytes == 0 || entries <= kMaxPoolBytes / entryBytes;
}

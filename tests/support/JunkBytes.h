#pragma once
// Bytes of no format, the same for the same seed on every run.
#include <cstddef>
#include <cstdint>
#include <string>

inline std::string JunkBytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = char((seed = seed * 1103515245u + 12345u) >> 24);
    return bytes;
}

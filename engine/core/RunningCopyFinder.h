#pragma once
// Finds the running copy of the program and brings its window to the front. On this system
// the copy is reached through the socket of its single-instance lock; it restores and raises
// its own windows (there is no process or window enumeration to do it from outside).
#include <string>

class CRunningCopyFinder {
public:
    // Asks the holder of the lock of that name to raise its window. True when no window was
    // activated (nobody answered, or the running copy has no window yet), false when a window
    // of the running copy took the request.
    bool Activate(const std::string& lockName);
};

// The text after the last '\' or '/' of a CP932 path (the whole path when it has none); a
// double-byte character is skipped whole, so its second byte is never taken as a separator.
std::string GetFileName(const std::string& path);

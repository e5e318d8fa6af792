/*
 * Passes the raise request to the lock holder and cuts file names out of CP932 paths.
 */
#include "engine/core/RunningCopyFinder.h"

#include "platform/encoding/Encoding.h"
#include "platform/instance/InstanceLock.h"

bool CRunningCopyFinder::Activate(const std::string& lockName) {
    return !platform::InstanceLock::RequestRaise(lockName);
}

std::string GetFileName(const std::string& path) {
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (platform::IsSjisLeadByte(c)) {
            ++i;
        } else if (c == '\\' || c == '/') {
            // "dir\a.txt" sets start to 4, giving "a.txt"; a trailing separator gives an empty
            // name.
            start = i + 1;
        }
    }
    return path.substr(start);
}

/*
 * Reads the link Linux keeps at /proc/self/exe; an error gives an empty string, not an exception.
 */
#include "platform/instance/ModulePath.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string GetModulePath() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

}  // namespace platform

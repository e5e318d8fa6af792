#pragma once
// The running program's file.
#include <string>

namespace platform {

// Full path of the program's executable file; empty when it cannot be read.
std::string GetModulePath();

}  // namespace platform

#pragma once
// Runs renderdemo, built beside the tests, and reports its exit code.
#include <string>

#include "tests/support/ToolRun.h"

inline constexpr int kExitNoDisplay = 77;

// renderdemo's exit code with these arguments (and the environment before them).
inline int RunRenderDemo(const std::string& arguments, const std::string& environment = {}) {
    // The OpenGL driver's own leftovers at exit are not this test's subject.
    return RunToolCommand(environment + " ASAN_OPTIONS=detect_leaks=0 " + RENDERDEMO_EXE + " " + arguments +
                          " > /dev/null")
        .status;
}

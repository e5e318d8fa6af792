#pragma once
// Runs a tool of the build in a folder of its own with "OUT" in its arguments and in the
// expected text standing for that folder; standard error goes to standard output.
#include <string>

#include "tests/support/ToolRun.h"

// A row of a table of refusals: the tool, its arguments ("OUT" standing for a folder that must
// stay empty), the exit status and what it says.
struct ToolRefusal {
    const char* tool;
    const char* arguments;
    int status;
    const char* said;
};

// text with every mark replaced by `by`.
inline std::string Replaced(std::string text, const std::string& mark, const std::string& by) {
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
        text.replace(at, mark.size(), by);
    return text;
}

inline std::string WithOut(const std::string& text, const std::string& out) { return Replaced(text, "OUT", out); }

// env: "NAME=VALUE ..." put before the tool (may be empty).
inline ToolRun RunToolIn(const std::string& out, const std::string& tool, const std::string& arguments,
                         const std::string& env = "ALSOFT_DRIVERS=null") {
    return RunToolCommand("cd '" + out + "' && { " + env + " ASAN_OPTIONS=detect_leaks=0 '" + tool + "' " +
                          WithOut(arguments, out) + " 2>&1; }");
}

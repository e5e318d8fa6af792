#pragma once
// A program's report on standard output is part of its result: once the program ends, standard
// output is flushed, and a write to it that failed (a full disk, a closed pipe) ends the program
// with status 1 and "NAME: cannot write to standard output: WHY" on standard error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace report_output {

inline const char* g_program = "";

inline void CheckAtExit() {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !std::ferror(stdout)) return;
    const int error = errno;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", g_program,
                 error != 0 ? std::strerror(error) : "a write failed");
    std::_Exit(1);
}

}  // namespace report_output

// Called first in main: every way out of the program then checks its report.
inline void FailOnLostReport(const char* program) {
    report_output::g_program = program;
    std::atexit(report_output::CheckAtExit);
}

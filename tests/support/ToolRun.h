#pragma once
// Runs a program of the build through the shell and collects its standard output.
#include <cstdio>
#include <string>
#include <sys/wait.h>

struct ToolRun {
    int status;  // exit code, -1 when the program did not exit normally
    std::string output;
};

// command is a shell command line; standard error is dropped.
inline ToolRun RunToolCommand(const std::string& command) {
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    ToolRun run{-1, {}};
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

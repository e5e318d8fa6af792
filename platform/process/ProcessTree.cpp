#include "platform/process/ProcessTree.h"

#include <cerrno>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

constexpr int kNotStarted = 127;

// In the helper process: only calls that are safe after fork.
[[noreturn]] void WatchTree(const char* program, char* const* argv) {
    // Without a subreaper (an old kernel) orphans go elsewhere: the program itself is still
    // waited for.
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    pid_t child = -1;
    if (posix_spawn(&child, program, nullptr, nullptr, argv, environ) != 0) _exit(kNotStarted);
    for (;;) {
        if (waitpid(-1, nullptr, 0) < 0 && errno != EINTR) break;  // ECHILD: none is left
    }
    _exit(0);
}

}  // namespace

bool RunProcessTree(const std::string& program) {
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const pid_t helper = fork();
    if (helper < 0) return false;
    if (helper == 0) WatchTree(program.c_str(), argv);
    int status = 0;
    while (waitpid(helper, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform

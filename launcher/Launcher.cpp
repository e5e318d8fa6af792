/*
 * Runs the installer that lies beside the launcher's own executable, then looks up the installed
 * folder in a key file and opens the read-me there with the desktop's opener. DefaultPaths
 * supplies the paths, Run does the work, and AwaitOpener may follow to learn how the opener ended;
 * the Outcome carries the opener's process id and the read-me path between the last two. Run goes
 * on to the key file even when the installer did not start. Programs are started by absolute path
 * only.
 */
#include "launcher/Launcher.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <pwd.h>
#include <vector>

#include "platform/desktop/DesktopWindows.h"
#include "platform/process/ProcessTree.h"

// POSIX leaves this declaration to the program. Start passes it on, so a child gets the launcher's
// own environment.
extern char** environ;

namespace launcher {
namespace {

constexpr const char* kInstallerName = "gm6setup2";
constexpr const char* kKeyFileName = "brisen/glenmarrow6-trial/AppPath";
constexpr const char* kOpenerName = "xdg-open";
constexpr const char* kReadmeName = "readme.txt";

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// "/opt/game/run" gives "/opt/game", and "/run" gives "/" because the root's slash is kept. A path
// without a slash gives an empty string.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

// An empty folder would give "/name" in the root, so callers make sure the folder is not empty
// first.
std::string Join(const std::string& folder, const char* name) {
    return folder.empty() || folder.back() != '/' ? folder + "/" + name : folder + name;
}

std::string OwnFolder() {
    std::vector<char> buffer(4096);
    // readlink writes no terminating zero, so the string is built from the returned length. The
    // link names the running executable whatever the current folder is.
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    return FolderOf(std::string(buffer.data(), static_cast<size_t>(n)));
}

// A relative or unset XDG_CONFIG_HOME is passed over in favour of HOME, and a relative or unset
// HOME in favour of the user database. The result is empty when none gives an absolute path.
std::string ConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && IsAbsolute(xdg)) return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && IsAbsolute(home)) return Join(home, ".config");
    const passwd* user = getpwuid(getuid());
    if (user != nullptr && user->pw_dir != nullptr && IsAbsolute(user->pw_dir)) return Join(user->pw_dir, ".config");
    return {};
}

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    // The file type is tested as well, because access with X_OK also succeeds on a folder that may
    // be searched.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Searches only the absolute folders of PATH: a relative entry would mean the current folder.
std::string FindOpener() {
    const char* path = std::getenv("PATH");
    std::string list = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The end position itself is let through, so an empty PATH is handled as one empty entry,
    // which IsAbsolute rejects. The loop ends because start moves one past the last separator or
    // the end.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        const std::string folder = list.substr(start, end - start);
        if (IsAbsolute(folder)) {
            const std::string candidate = Join(folder, kOpenerName);
            if (IsExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return {};
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    // Text of blanks alone leaves here, so the search from the back below is sure to find a
    // character.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Starts program with the one argument (when given); -1, and the reason in error, when it
// cannot be started.
pid_t Start(const std::string& program, const std::string* argument, int& error) {
    // The array only points into the caller's strings, which stay alive through the call. No shell
    // is involved, so a blank in a path needs no quoting.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    if (argument != nullptr) argv.push_back(const_cast<char*>(argument->c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns the error number itself and does not report through errno. It does no
    // PATH search, so program has to be a full path.
    error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    return error == 0 ? pid : -1;
}

void Log(std::FILE* log, const char* what, const std::string& detail) {
    if (log != nullptr) std::fprintf(log, "launcher: %s %s\n", what, detail.c_str());
}

// Why a program could not be run, for the failure line; spawnError is what starting it
// gave, when it was tried.
std::string WhyNotRunnable(const std::string& program, int spawnError) {
    // The file is examined again after the failure, from the most basic cause onward; the spawn
    // error is used only when the file itself looks runnable.
    if (!IsAbsolute(program)) return "not an absolute path";
    struct stat info {};
    if (stat(program.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return "not a file";
    if (access(program.c_str(), X_OK) != 0) return "not executable";
    return spawnError != 0 ? std::strerror(spawnError) : "it did not start";
}

void InstallerFailed(std::FILE* errors, const std::string& installer, int spawnError) {
    if (errors == nullptr) return;
    std::fprintf(errors, "launcher: could not start the installer %s: %s\n",
                 installer.empty() ? kInstallerName : installer.c_str(), WhyNotRunnable(installer, spawnError).c_str());
    std::fflush(errors);
}

void OpenerFailed(std::FILE* errors, const std::string& opener, const std::string& readme, int spawnError) {
    if (errors == nullptr) return;
    if (opener.empty()) {
        std::fprintf(errors, "launcher: could not open %s: no %s in the folders of PATH (Debian package xdg-utils)\n",
                     readme.c_str(), kOpenerName);
    } else {
        std::fprintf(errors, "launcher: could not open %s: could not start %s: %s\n", readme.c_str(), opener.c_str(),
                     WhyNotRunnable(opener, spawnError).c_str());
    }
    std::fflush(errors);
}

// Whether the installer ran: it started, and it and the processes it started have ended.
bool WaitForInstallerProcesses(const Paths& paths, std::FILE* log, std::FILE* errors) {
    Log(log, "starting and waiting for", paths.installer);
    if (IsAbsolute(paths.installer) && platform::RunProcessTree(paths.installer)) return true;
    // There is no error number to pass on here, so 0 leaves the reason to what WhyNotRunnable
    // finds out about the file.
    InstallerFailed(errors, paths.installer, 0);
    return false;
}

// Whether the installer ran: it started and, after the grace period, a look at the desktop
// every interval has found its window gone. An installer that does not start is looked for
// all the same.
bool WatchInstallerWindow(const Paths& paths, const Watch& watch, std::FILE* log, std::FILE* errors) {
    int spawnError = 0;
    const pid_t installer = IsAbsolute(paths.installer) ? Start(paths.installer, nullptr, spawnError) : -1;
    if (installer > 0) {
        Log(log, "watching for the window of", paths.installer);
    } else {
        InstallerFailed(errors, paths.installer, spawnError);
    }
    // Without this pause the first look could come before the window is up and be taken for a
    // finished installer.
    std::this_thread::sleep_for(watch.grace);
    // The interval is slept before each look, so the wait lasts at least the grace period plus one
    // interval.
    do {
        std::this_thread::sleep_for(watch.interval);
    } while (watch.windows->HasWindowTitled(kInstallerWindowTitle));
    // Ended by now, or left to end on its own.
    if (installer > 0) waitpid(installer, nullptr, WNOHANG);
    return installer > 0;
}

}  // namespace

// A path that cannot be worked out stays empty. Run copes with that, since an empty path fails the
// IsAbsolute test made before each use.
Paths DefaultPaths() {
    Paths paths;
    const std::string own = OwnFolder();
    if (!own.empty()) paths.installer = Join(own, kInstallerName);
    const std::string config = ConfigFolder();
    if (!config.empty()) paths.keyFile = Join(config, kKeyFileName);
    paths.opener = FindOpener();
    return paths;
}

std::optional<std::string> ReadInstallFolder(const std::string& keyFile) {
    if (!IsAbsolute(keyFile)) return std::nullopt;
    std::ifstream in(keyFile, std::ios::binary);
    if (!in) return std::nullopt;
    constexpr size_t kFileLimit = 64 * 1024;
    // The one extra byte tells a file of exactly 65536 bytes, which is accepted, from a longer
    // one, which fills the buffer further and is refused.
    std::string bytes(kFileLimit + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const size_t count = static_cast<size_t>(in.gcount());
    if (count > kFileLimit) return std::nullopt;
    bytes.resize(count);
    const std::string folder = Trim(bytes);
    // The length limit applies to the trimmed text. The test for a zero byte comes before
    // IsFolder, because stat would stop at that byte and check a shorter path than the one
    // returned.
    if (folder.size() > kKeyFileLimit || !IsAbsolute(folder) || folder.find('\0') != std::string::npos ||
        !IsFolder(folder)) {
        return std::nullopt;
    }
    return folder;
}

Outcome Run(const Paths& paths, std::FILE* log, const Watch& watch, std::FILE* errors) {
    Outcome outcome;
    // The window watch is used when the caller supplies a desktop to look at, otherwise the
    // process tree is waited for. The result is only recorded and does not decide whether the
    // read-me is opened.
    outcome.installerRan = watch.windows != nullptr ? WatchInstallerWindow(paths, watch, log, errors)
                                                    : WaitForInstallerProcesses(paths, log, errors);
    const std::optional<std::string> folder = ReadInstallFolder(paths.keyFile);
    if (!folder) {
        Log(log, "no installed folder in", paths.keyFile);
        return outcome;
    }
    // The folder as the key file names it, followed by the name: one that ends with a slash
    // gives two before it, and the opener is handed the path unchanged.
    const std::string readme = *folder + "/" + kReadmeName;
    if (!IsRegularFile(readme)) {
        Log(log, "no read-me at", readme);
        return outcome;
    }
    int spawnError = 0;
    // The process id is stored as part of the condition, and a failed start leaves -1 there. A
    // path that is not absolute skips Start, so spawnError stays 0.
    if (!IsAbsolute(paths.opener) || (outcome.opener = Start(paths.opener, &readme, spawnError)) < 0) {
        outcome.openerFailed = true;
        OpenerFailed(errors, paths.opener, readme, spawnError);
        return outcome;
    }
    Log(log, "opening", readme);
    // Set only once the opener has started; AwaitOpener uses it in its messages.
    outcome.readme = readme;
    return outcome;
}

// Waits at most the given time for the opener and looks at least once, even with a wait of 0. If
// the time runs out, the opener is left running, its id stays in the outcome and the read-me is
// logged as opened.
void AwaitOpener(Outcome& outcome, std::chrono::milliseconds wait, std::FILE* log, std::FILE* errors) {
    if (outcome.opener <= 0) return;
    // The steady clock keeps the deadline right when the system time is changed during the wait.
    const auto until = std::chrono::steady_clock::now() + wait;
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(outcome.opener, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool reaped = ended == outcome.opener;
    // Once collected, the id may be given to another process, so it is forgotten and a second call
    // returns at once.
    if (reaped) outcome.opener = -1;
    // Only a normal exit with status 0 counts as success; any other status, or an end by signal,
    // marks the opener as failed.
    if (reaped && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        outcome.openerFailed = true;
        if (errors != nullptr) {
            if (WIFEXITED(status))
                std::fprintf(errors, "launcher: could not open %s: %s ended with exit status %d\n",
                             outcome.readme.c_str(), kOpenerName, WEXITSTATUS(status));
            else
                std::fprintf(errors, "launcher: could not open %s: %s was ended by signal %d\n",
                             outcome.readme.c_str(), kOpenerName, WTERMSIG(status));
            std::fflush(errors);
        }
        return;
    }
    Log(log, "opened", outcome.readme);
}

}  // namespace launcher

/*
 * Holds one flock on a per-user lock file and, while it is held, answers raise requests over a
 * Unix socket beside it. Acquire opens and checks the file and keeps the descriptor even when
 * another process has the lock, so that WaitAcquire can block on it. StartRaiseServer needs the
 * lock and starts one thread, which waits in ServeLoop on the listening socket and a wake pipe
 * together. StopServer writes to that pipe and joins the thread before closing the descriptors, so
 * the thread reads them without a mutex. RequestRaise is the asking end.
 */
#include "platform/instance/InstanceLock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr char kRaiseRequest = 'R';
constexpr char kRaiseAnswer = 'A';
constexpr char kNoWindowAnswer = 'N';
constexpr int kRequestTimeoutMs = 1000;
constexpr int kAnswerTimeoutMs = 5000;

// A folder of this user that nobody else can enter, not reached through a link.
bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    if (path.empty() || path[0] != '/' || lstat(path.c_str(), &st) != 0) {
        return false;
    }
    // lstat did not follow a final link, so a link fails S_ISDIR. Mode 0700 passes; 0750 leaves
    // 050 under the mask and is refused.
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Sixteen hex digits stand in for the name, so its length and any slash in it cannot change the
// path. Two names with the same hash would share one lock and one socket.
std::string NameHash(std::string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
    for (unsigned char c : name) {
        hash = (hash ^ c) * 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

bool MakeAddress(const std::string& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing zero: with Linux's 108-byte sun_path the longest that
    // passes is 107 characters.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool PeerIsSameUser(int fd) {
    ucred cred{};
    socklen_t size = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == geteuid();
}

bool WaitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

// Reads what the peer sends up to its end (at most two bytes are needed to judge it).
ssize_t ReadRequest(int fd, char* buffer, size_t size) {
    // One byte and then the end gives 1, which ServeOne accepts; a second byte gives 2, and a peer
    // that stays silent for a second gives -1.
    size_t total = 0;
    while (total < size) {
        if (!WaitReadable(fd, kRequestTimeoutMs)) {
            return -1;
        }
        ssize_t n = recv(fd, buffer + total, size - total, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n < 0 ? -1 : static_cast<ssize_t>(total);
        }
        total += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(total);
}

}  // namespace

InstanceLock::~InstanceLock() { Release(); }

std::string InstanceLock::RuntimeFolder() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR")) {
        if (IsPrivateFolder(xdg)) {
            return xdg;
        }
    }
    const std::string fallback = "/tmp/glenmarrow-" + std::to_string(geteuid());
    // A folder that is already there is no error here; the check below decides whether it is this
    // user's and closed to others.
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    return IsPrivateFolder(fallback) ? fallback : std::string();
}

std::string InstanceLock::LockPath(std::string_view name) {
    const std::string folder = RuntimeFolder();
    return folder.empty() ? folder : folder + "/glenmarrow-" + NameHash(name) + ".lock";
}

std::string InstanceLock::SocketPath(std::string_view name) {
    const std::string folder = RuntimeFolder();
    return folder.empty() ? folder : folder + "/glenmarrow-" + NameHash(name) + ".sock";
}

InstanceLock::Result InstanceLock::Acquire(std::string_view name) {
    Release();
    name_ = std::string(name);
    const std::string path = LockPath(name);
    if (path.empty()) {
        return Result::Failed;
    }
    // O_NOFOLLOW makes open fail with ELOOP on a link, and O_CLOEXEC keeps a program started from
    // here from inheriting the descriptor and the lock with it.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd_ < 0) {
        return (errno == ELOOP || errno == EISDIR) ? Result::NotAFile : Result::Failed;
    }
    struct stat st {};
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd_);
        fd_ = -1;
        return Result::NotAFile;
    }
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return Result::Acquired;
    }
    // The descriptor stays open for WaitAcquire; the next Acquire, Release or the destructor
    // closes it.
    if (errno == EWOULDBLOCK) {
        return Result::HeldByOther;
    }
    close(fd_);
    fd_ = -1;
    return Result::Failed;
}

bool InstanceLock::WaitAcquire() {
    if (fd_ < 0) {
        return false;
    }
    if (held_) {
        return true;
    }
    int r;
    do {
        r = flock(fd_, LOCK_EX);
    } while (r != 0 && errno == EINTR);
    held_ = r == 0;
    return held_;
}

bool InstanceLock::StartRaiseServer(std::function<bool()> onRaise) {
    if (!held_ || server_.joinable()) {
        return false;
    }
    sockaddr_un address;
    const std::string path = SocketPath(name_);
    if (!MakeAddress(path, address)) {
        return false;
    }
    unlink(path.c_str());  // left by a copy that ended without cleaning up; the lock is ours
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int pipeFds[2];
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listenFd_, 4) != 0 || pipe2(pipeFds, O_CLOEXEC) != 0) {
        StopServer();
        return false;
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    // Started last: the thread reads listenFd_ and wakeRead_, which must not change while it runs.
    server_ = std::thread(&InstanceLock::ServeLoop, this, std::move(onRaise));
    return true;
}

void InstanceLock::ServeLoop(std::function<bool()> onRaise) {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // The stop is looked at first, so waiting connections do not hold it up.
        if (fds[1].revents != 0) {
            return;
        }
        if (fds[0].revents & POLLIN) {
            int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                ServeOne(client, onRaise);
                close(client);
            } else if (errno == EMFILE || errno == ENFILE) {
                // Out of descriptors: the request stays queued; wait a little (or for the
                // stop) instead of spinning on it.
                poll(&fds[1], 1, 100);
            }
        }
    }
}

void InstanceLock::ServeOne(int client, const std::function<bool()>& onRaise) {
    if (!PeerIsSameUser(client)) {
        return;
    }
    char request[2];
    if (ReadRequest(client, request, sizeof request) != 1 || request[0] != kRaiseRequest) {
        return;
    }
    // A missing handler counts as no window. The handler runs on the serving thread, so the next
    // request and StopServer wait until it returns.
    const char answer = onRaise && onRaise() ? kRaiseAnswer : kNoWindowAnswer;
    send(client, &answer, 1, MSG_NOSIGNAL);
}

void InstanceLock::StopServer() {
    if (server_.joinable()) {
        const char wake = 0;
        [[maybe_unused]] ssize_t n = write(wakeWrite_, &wake, 1);
        server_.join();
    }
    for (int* fd : {&listenFd_, &wakeRead_, &wakeWrite_}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

// The socket path goes before the lock does: once unlocked, another process may bind its own
// socket there, which a later unlink would remove. The lock file itself stays: were it removed, a
// newcomer could lock a new file of that name while a waiter locked the old one.
void InstanceLock::Release() {
    // Read before StopServer, which sets listenFd_ to -1.
    const bool serving = listenFd_ >= 0;
    StopServer();
    if (held_ && serving) {
        unlink(SocketPath(name_).c_str());
    }
    if (fd_ >= 0) {
        if (held_) {
            flock(fd_, LOCK_UN);
        }
        close(fd_);
        fd_ = -1;
    }
    held_ = false;
}

bool InstanceLock::RequestRaise(std::string_view name) {
    sockaddr_un address;
    if (!MakeAddress(SocketPath(name), address)) {
        return false;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    bool raised = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && PeerIsSameUser(fd) &&
        send(fd, &kRaiseRequest, 1, MSG_NOSIGNAL) == 1) {
        // Ends the request, since ReadRequest reads on for a second byte or the end; without it
        // the holder would time out and send no answer.
        shutdown(fd, SHUT_WR);
        char answer = 0;
        raised = WaitReadable(fd, kAnswerTimeoutMs) && recv(fd, &answer, 1, 0) == 1 && answer == kRaiseAnswer;
    }
    close(fd);
    return raised;
}

}  // namespace platform

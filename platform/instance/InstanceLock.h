#pragma once
// Keeps a program from running twice, in place of a named mutex and a search for the running
// copy's window.
//
// The lock is a file in the user's private runtime folder ($XDG_RUNTIME_DIR when it is a
// folder of this user closed to others, else /tmp/glenmarrow-<uid>, made with mode 0700 and
// checked the same way), named after a hash of the lock name, opened without following
// symbolic links, mode 0600, and held with flock for as long as the holder keeps it. Beside it
// the holder listens on a Unix socket; a second start connects and sends the one "raise"
// request, which the holder answers after handing it to its raise handler: raised, or no
// window to raise. The socket serves
// only connections of the same user (SO_PEERCRED) and only that one-byte request.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

class InstanceLock {
public:
    enum class Result {
        Acquired,    // this process holds the lock now
        HeldByOther, // another process holds it
        NotAFile,    // the name is taken by something that is not a lock file (a link, a folder)
        Failed,      // no private folder or the file could not be opened
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Releases what is held, then tries to take the lock of that name without waiting.
    Result Acquire(std::string_view name);
    // Blocks until the lock is free and takes it (after Acquire reported HeldByOther).
    bool WaitAcquire();
    bool IsHeld() const { return held_; }

    // While the lock is held: serves raise requests on a thread of its own; onRaise runs there
    // and tells whether a window took the request.
    bool StartRaiseServer(std::function<bool()> onRaise);
    // Stops serving, removes the socket, unlocks and closes the file.
    void Release();

    // Asks the holder of the lock of that name to raise its window. True when the holder
    // answered that a window took the request; false when it had no window, or nobody listens
    // (not running, or still starting).
    static bool RequestRaise(std::string_view name);

    // The private runtime folder; empty when there is none.
    static std::string RuntimeFolder();
    // The lock and socket paths for a name (in RuntimeFolder()).
    static std::string LockPath(std::string_view name);
    static std::string SocketPath(std::string_view name);

private:
    void StopServer();
    void ServeLoop(std::function<bool()> onRaise);
    void ServeOne(int client, const std::function<bool()>& onRaise);

    int fd_ = -1;
    bool held_ = false;
    std::string name_;
    int listenFd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::thread server_;
};

}  // namespace platform

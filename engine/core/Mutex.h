#pragma once
// The program-wide named lock that keeps the game from running twice, and the check made with
// it at start-up. On this system the "mutex" is a lock file in the user's private runtime
// folder (platform/instance); the running copy is reached through its socket instead of a
// search over the windows of all processes.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class InstanceLock;
}

class CMutexInterface {
public:
    virtual int32_t Create(const std::string& name) = 0;
    virtual void Wait() = 0;
    virtual void Close() = 0;
    virtual ~CMutexInterface() = default;
};

class CMutex : public CMutexInterface {
public:
    CMutex();
    ~CMutex() override;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    // Closes what is held, then takes the lock of that name: 0 taken now, 1 another copy holds
    // it, 2 the name is used by something that is not a lock. 0 also when no lock can be made at
    // all (no private folder): the program then runs unchecked.
    int32_t Create(const std::string& name) override;
    // Waits until the lock can be taken (after Create returned 1).
    void Wait() override;
    // Releases and closes the lock.
    void Close() override;

    // True when the program may start. An empty name is made from the program's file path with
    // every backslash byte turned into '?'. When another copy holds the lock, that copy is asked
    // to restore and raise its window, and false is returned. The copy that starts serves such
    // requests while it holds the lock.
    bool CheckDoubleStart(const std::string& name);
    // After CheckDoubleStart refused the start: whether the running copy's window came to the
    // front (false when it has none yet, or could not be reached).
    bool RaisedRunningCopy() const { return m_raised; }

    // The lock name made from a module path.
    static std::string NameFromModulePath(const std::string& modulePath);

private:
    std::unique_ptr<platform::InstanceLock> m_handle;
    bool m_raised = false;
};

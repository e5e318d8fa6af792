#pragma once
// The process-wide application registry. For every application thread it records the
// application, the main procedure running on it and the render context made on it, so that
// code on that thread finds its window and hook list without being handed them. Entries are
// looked up by the calling thread's id. Every operation but GetInstance and StopAll holds the
// registry's lock; the hook operations then take the hook list's lock (registry lock first).
#include <cstdint>
#include <vector>

#include "engine/core/CountedPtr.h"
#include "engine/core/CriticalSection.h"
#include "platform/window/WindowMessages.h"

class CAppInterface;
class CAppMain;
class CMsgHook;
class CVisualContext;
class CWindowInterface;

struct AppEntry {
    CAppInterface* application = nullptr;
    CAppMain* task = nullptr;
    CVisualContext* visualContext = nullptr;
    uint32_t threadId = 0;  // 0 when none
};

class CAppManager {
public:
    // The registry, created on first use.
    static CAppManager* GetInstance();
    static CAppManager* CreateInstance() { return GetInstance(); }

    CAppManager() = default;
    CAppManager(const CAppManager&) = delete;
    CAppManager& operator=(const CAppManager&) = delete;
    ~CAppManager() = default;

    void AddUser();
    void RemoveUser();
    int32_t GetUserCount() const;

    // Enters the application for the calling thread (see the source for the rules).
    void Add(CAppInterface* application);
    // Erases every entry of the application, whatever its thread.
    void Remove(CAppInterface* application);
    void SetTask(CAppMain* task);
    void RemoveTask(CAppMain* task);
    void SetVisualContext(CVisualContext* context);
    void ClearVisualContext(CVisualContext* context);
    // The calling thread's first entry's application; null when it has none.
    CAppInterface* GetApplication();
    void AddMessageHook(CMsgHook* hook);
    void RemoveMessageHook(CMsgHook* hook);
    HWND GetWindowHandle();
    // Asks the thread manager to stop every other registered thread and waits for them.
    void StopAll();

    // The entries, in the order they were added (for tests).
    std::vector<AppEntry> GetEntries() const;

private:
    // The calling thread's first entry, or null. The lock is held by the caller.
    AppEntry* FindOwnEntry();
    CWindowInterface* OwnWindow();

    std::vector<CCountedPtr<AppEntry>> m_entries;
    mutable CCriticalSection m_lock;
    int32_t m_users = 0;
};

// The calling thread's application window (null on a thread without an application): the
// owner of every message box.
HWND GetMainWindow();
void AddMessageHook(CMsgHook* hook);
void RemoveMessageHook(CMsgHook* hook);
CWindowInterface* GetAppWindow();

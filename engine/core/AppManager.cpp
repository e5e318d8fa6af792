/*
 * Holds one counted entry per registered application and finds the right one by comparing thread
 * ids under m_lock. An application thread calls Add first; SetTask, SetVisualContext and the
 * message hook calls then fill in or use the entry FindOwnEntry returns, and without one they do
 * nothing or only log. The free functions at the end give engine code the same lookup without
 * naming the registry.
 */
#include "engine/core/AppManager.h"

#include "engine/core/AppInterface.h"
#include "engine/core/CriticalLock.h"
#include "engine/core/DebugLog.h"
#include "engine/core/EngineLocks.h"
#include "engine/core/MsgHookList.h"
#include "engine/core/ThreadId.h"
#include "engine/core/ThreadManager.h"
#include "engine/core/Window.h"

namespace {

// constinit demands constant initialisation, so the holder is ready before the constructor of any
// static object runs.
constinit CEngineSingleton<CAppManager> g_appManager(AppManagerLock, [] { g_appManager.Destroy(); });

constexpr const char* kNoRoom = "CAppManager::Addするのに空きが無い";

}  // namespace

CAppManager* CAppManager::GetInstance() { return &g_appManager.Get(); }

// CApplication adds one in its constructor and takes it back in its destructor, whether or not it
// was ever entered with Add.
void CAppManager::AddUser() {
    CCriticalLock guard(m_lock);
    ++m_users;
}

void CAppManager::RemoveUser() {
    CCriticalLock guard(m_lock);
    --m_users;
}

int32_t CAppManager::GetUserCount() const {
    CCriticalLock guard(m_lock);
    return m_users;
}

// The first match wins: if a thread enters two applications, the second stays hidden until the
// first is removed. The raw pointer is good only while m_lock is held, since Remove may delete the
// entry.
AppEntry* CAppManager::FindOwnEntry() {
    const uint32_t self = GetCurrentThreadId();
    for (const CCountedPtr<AppEntry>& entry : m_entries) {
        if (entry->threadId == self) {
            return entry.Get();
        }
    }
    return nullptr;
}

// An application already entered without a thread gets the calling thread; one entered with a
// thread is not entered again (logged); otherwise a new entry is appended.
void CAppManager::Add(CAppInterface* application) {
    CCriticalLock guard(m_lock);
    for (const CCountedPtr<AppEntry>& entry : m_entries) {
        if (entry->application == application) {
            if (entry->threadId == 0) {
                entry->threadId = GetCurrentThreadId();
            } else {
                DebugPrint("%s", kNoRoom);
            }
            return;
        }
    }
    CCountedPtr<AppEntry> entry;
    // The entry is owned, so it is deleted with its last sharer. push_back raises the count from 1
    // to 2, and the end of this scope brings it back to 1, held by the vector.
    entry.Reset(new AppEntry{application, nullptr, nullptr, GetCurrentThreadId()}, true);
    m_entries.push_back(entry);
}

void CAppManager::Remove(CAppInterface* application) {
    CCriticalLock guard(m_lock);
    std::erase_if(m_entries, [application](const CCountedPtr<AppEntry>& entry) { return entry->application == application; });
}

void CAppManager::SetTask(CAppMain* task) {
    CCriticalLock guard(m_lock);
    if (AppEntry* entry = FindOwnEntry()) {
        entry->task = task;
    }
}

// Looks through the entries of all threads, not just the caller's, so a main procedure destroyed
// on another thread leaves no dangling task pointer behind.
void CAppManager::RemoveTask(CAppMain* task) {
    CCriticalLock guard(m_lock);
    for (const CCountedPtr<AppEntry>& entry : m_entries) {
        if (entry->task == task) {
            entry->task = nullptr;
        }
    }
}

void CAppManager::SetVisualContext(CVisualContext* context) {
    CCriticalLock guard(m_lock);
    if (AppEntry* entry = FindOwnEntry()) {
        entry->visualContext = context;
    } else {
        DebugPrint("%s", kNoRoom);
    }
}

void CAppManager::ClearVisualContext(CVisualContext* context) {
    CCriticalLock guard(m_lock);
    const uint32_t self = GetCurrentThreadId();
    for (const CCountedPtr<AppEntry>& entry : m_entries) {
        // Both tests are needed: a newer context that has already replaced this one on the thread
        // must stay recorded.
        if (entry->threadId == self && entry->visualContext == context) {
            entry->visualContext = nullptr;
        }
    }
}

CAppInterface* CAppManager::GetApplication() {
    CCriticalLock guard(m_lock);
    AppEntry* entry = FindOwnEntry();
    return entry ? entry->application : nullptr;
}

// Takes no lock itself; the caller must hold m_lock, because the entry is still read after the
// lookup.
CWindowInterface* CAppManager::OwnWindow() {
    AppEntry* entry = FindOwnEntry();
    return entry && entry->application ? entry->application->GetWindow() : nullptr;
}

void CAppManager::AddMessageHook(CMsgHook* hook) {
    CCriticalLock guard(m_lock);
    if (CWindowInterface* window = OwnWindow()) {
        window->GetHookList()->Add(hook);
    }
}

void CAppManager::RemoveMessageHook(CMsgHook* hook) {
    CCriticalLock guard(m_lock);
    if (CWindowInterface* window = OwnWindow()) {
        window->GetHookList()->Remove(hook);
    }
}

HWND CAppManager::GetWindowHandle() {
    CCriticalLock guard(m_lock);
    AppEntry* entry = FindOwnEntry();
    return entry && entry->application ? entry->application->GetHwnd() : nullptr;
}

// Runs without m_lock on purpose: the threads being waited for call Remove and RemoveMessageHook
// on their way out, and would block for good if the lock were held here.
void CAppManager::StopAll() { CThreadManager::GetInstance().StopAll(); }

std::vector<AppEntry> CAppManager::GetEntries() const {
    CCriticalLock guard(m_lock);
    std::vector<AppEntry> entries;
    for (const CCountedPtr<AppEntry>& entry : m_entries) {
        // Copies the entry itself, not the counted pointer, so later changes to the registry do
        // not show in the result. The application, task and context pointers inside are not kept
        // alive by it.
        entries.push_back(*entry);
    }
    return entries;
}

HWND GetMainWindow() { return CAppManager::GetInstance()->GetWindowHandle(); }

void AddMessageHook(CMsgHook* hook) { CAppManager::GetInstance()->AddMessageHook(hook); }

void RemoveMessageHook(CMsgHook* hook) { CAppManager::GetInstance()->RemoveMessageHook(hook); }

CWindowInterface* GetAppWindow() {
    CAppManager* registry = CAppManager::GetInstance();
    // GetApplication locks only for the lookup, so GetWindow below runs with the registry
    // unlocked, unlike in OwnWindow.
    CAppInterface* application = registry->GetApplication();
    return application ? application->GetWindow() : nullptr;
}

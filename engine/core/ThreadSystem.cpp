/*
 * Keeps two shared hook lists and runs them at the two ends of an AppInitializer's life. The
 * constructor publishes the instance and the mode before the start hooks, so they can read both.
 * The destructor first waits for the threads, and the exit hooks still find the instance.
 */
#include "engine/core/ThreadSystem.h"

#include <atomic>
#include <vector>

#include "engine/core/CountedPtr.h"
#include "engine/core/CriticalLock.h"
#include "engine/core/EngineLocks.h"
#include "engine/core/ThreadManager.h"

namespace {

using HookList = std::vector<CCountedPtr<CHook>>;

struct CHookLists {
    HookList start;
    HookList exit;
};

constinit CEngineSingleton<CHookLists> g_hookLists(HookListsLock, [] { g_hookLists.Destroy(); });
std::atomic<AppInitializer*> g_instance{nullptr};
std::atomic<bool> g_multiThreaded{false};

// The pointer to member picks the list, so one function serves both kinds of hook.
void AddHook(HookList CHookLists::*list, CHook* hook) {
    CCountedPtr<CHook> owned;
    owned.Reset(hook, true);
    CHookLists& lists = g_hookLists.Get();
    CCriticalLock lock(HookListsLock());
    (lists.*list).push_back(owned);
}

// Runs a copy of the list, so that a hook may register hooks.
void RunHooks(HookList CHookLists::*list) {
    CHookLists& lists = g_hookLists.Get();
    HookList hooks;
    {
        // Held only for the copy; a hook registered during the run is not in it and waits for the
        // next run of that list.
        CCriticalLock lock(HookListsLock());
        hooks = lists.*list;
    }
    for (const CCountedPtr<CHook>& hook : hooks) {
        hook->Run();
    }
}

}  // namespace

AppInitializer::AppInitializer(void* instance, void* previousInstance, const char* commandLine,
                               int32_t showCommand)
    : m_instance(instance),
      m_previousInstance(previousInstance),
      m_commandLine(commandLine),
      m_showCommand(showCommand) {
    g_instance.store(this);
    g_multiThreaded.store(true);
    // Clears the flag an earlier frame's StopAll left set, before a start hook can call StopAll
    // and get false at once.
    CThreadManager::GetInstance().BeginFrame();
    RunHooks(&CHookLists::start);
}

AppInitializer::~AppInitializer() {
    CThreadManager::GetInstance().WaitAll();
    g_multiThreaded.store(false);
    RunHooks(&CHookLists::exit);
    g_instance.store(nullptr);
}

AppInitializer* AppInitializer::GetInstance() { return g_instance.load(); }

bool IsMultiThreaded() { return g_multiThreaded.load(); }

void AddStartHook(CHook* hook) { AddHook(&CHookLists::start, hook); }

void AddExitHook(CHook* hook) { AddHook(&CHookLists::exit, hook); }

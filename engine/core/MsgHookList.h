#pragma once
// The hooks of one window in the order they were added. Dispatch calls them in that order
// under the list's lock; the first non-zero result consumes the message. Add, Remove and Clear
// may come from any thread; a hook must not change its own list from inside OnMessage.
#include <cstdint>
#include <list>

#include "engine/core/CriticalSection.h"
#include "engine/core/MsgHook.h"

class CMsgHookList {
public:
    CMsgHookList() = default;
    CMsgHookList(const CMsgHookList&) = delete;
    CMsgHookList& operator=(const CMsgHookList&) = delete;
    virtual ~CMsgHookList() = default;

    // Appends the hook (the list does not own it).
    virtual void Add(CMsgHook* hook);
    // Unlinks the first entry of the hook; a hook not in the list changes nothing.
    virtual void Remove(CMsgHook* hook);
    virtual void Clear();
    // Runs the hooks; when none consumes the message it goes to the previous window procedure
    // (a subclassed control's) or else to the default one.
    virtual LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC previous);

    uint32_t GetCount() const;

private:
    std::list<CMsgHook*> m_hooks;
    uint32_t m_count = 0;
    mutable CCriticalSection m_lock;
};

/*
 * Offers a window message to a chain of registered hooks and falls back to a window procedure when
 * they all return zero. One lock covers the list and its separate count, which change together so
 * that GetCount equals the list's length.
 */
#include "engine/core/MsgHookList.h"

#include <algorithm>

#include "engine/core/CriticalLock.h"
#include "platform/window/NativeWindow.h"

void CMsgHookList::Add(CMsgHook* hook) {
    CCriticalLock guard(m_lock);
    m_hooks.push_back(hook);
    ++m_count;
}

void CMsgHookList::Remove(CMsgHook* hook) {
    CCriticalLock guard(m_lock);
    auto it = std::find(m_hooks.begin(), m_hooks.end(), hook);
    if (it != m_hooks.end()) {
        m_hooks.erase(it);
        --m_count;
    }
}

void CMsgHookList::Clear() {
    CCriticalLock guard(m_lock);
    m_hooks.clear();
    m_count = 0;
}

LRESULT CMsgHookList::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC previous) {
    {
        CCriticalLock guard(m_lock);
        for (auto it = m_hooks.begin(); it != m_hooks.end();) {
            CMsgHook* hook = *it++;  // a hook that removes itself does not break the walk
            if (LRESULT result = hook->OnMessage(hwnd, message, wParam, lParam)) {
                return result;
            }
        }
    }
    // This call's guard has ended with the block above, so it does not hold the lock while the
    // window procedure runs.
    return platform::CallWindowProc(previous, hwnd, message, wParam, lParam);
}

uint32_t CMsgHookList::GetCount() const {
    CCriticalLock guard(m_lock);
    return m_count;
}

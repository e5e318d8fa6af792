/*
 * Keeps one process-wide state for the IME and, when that state changes, hands the calling
 * thread's registered window to the SetWindowIme hook.
 */
#include "engine/core/ImeSwitch.h"

#include "engine/core/EngineLocks.h"

namespace {
constinit CEngineSingleton<CImeSwitch> g_imeSwitch(ImeSwitchLock, [] { g_imeSwitch.Destroy(); });
constinit CEngineSingleton<CThreadValue<void*>> g_threadWindow(ThreadWindowLock, [] { g_threadWindow.Destroy(); });
}  // namespace

CImeSwitch& CImeSwitch::GetInstance() { return g_imeSwitch.Get(); }

CThreadValue<void*>& ThreadWindowValue() { return g_threadWindow.Get(); }

void CImeSwitch::Enable() { Switch(kEnabled, true); }

void CImeSwitch::Disable() { Switch(kDisabled, false); }

void CImeSwitch::Switch(State state, bool enable) {
    if (m_state == state) {
        return;
    }
    // Stored before the window lookup, so the state changes even on a thread with no window.
    m_state = state;
    if (void* window = ThreadWindowValue().Get()) {
        SetWindowIme(window, enable);
    }
}

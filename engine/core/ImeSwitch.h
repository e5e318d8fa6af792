#pragma once
// Process-wide switch of the IME for windowed (enabled) and full-screen (disabled) mode. It
// records its state and switches the calling thread's window, when the thread has one in the
// thread window value (nothing sets that value today, so only the state changes).
#include <cstdint>

#include "engine/core/ThreadValueMap.h"

class CImeSwitch {
public:
    enum State : int32_t { kUnset = 0, kEnabled = 1, kDisabled = 2 };

    // The process-wide switch, created on first use.
    static CImeSwitch& GetInstance();

    CImeSwitch() = default;
    CImeSwitch(const CImeSwitch&) = delete;
    CImeSwitch& operator=(const CImeSwitch&) = delete;

    virtual void Enable();
    virtual void Disable();
    virtual ~CImeSwitch() = default;

    int32_t GetState() const { return m_state; }

protected:
    // Switches the IME of one window. Text input is per window on this platform and owned by
    // the input layer, so there is nothing to do here.
    virtual void SetWindowIme(void* window, bool enable) {}

private:
    void Switch(State state, bool enable);

    int32_t m_state = kUnset;
};

// The calling thread's window for the IME switch (null by default), created on first use.
CThreadValue<void*>& ThreadWindowValue();

#pragma once
// The monotonic system clock. Both counters read the same monotonic milliseconds; the timer
// period calls do nothing (sleeps are already fine-grained), and the device reports 1 ms.
#include "platform/time/Clock.h"

namespace platform {

class RealClock : public Clock {
public:
    uint32_t TimeGetTime() override;
    uint32_t TickCount() override;
    bool GetDevCaps(TimerCaps& caps) override;
    void BeginPeriod(uint32_t period) override;
    void EndPeriod(uint32_t period) override;
    void Sleep(uint32_t ms) override;
    void SleepUntil(uint32_t deadline) override;
};

}  // namespace platform

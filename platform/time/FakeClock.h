#pragma once
// A clock for tests: time moves only when the test advances it or when something sleeps
// (a sleep advances the time by what it asks for and is recorded).
#include "platform/time/Clock.h"

#include <mutex>
#include <vector>

namespace platform {

class FakeClock : public Clock {
public:
    explicit FakeClock(uint32_t start = 0);

    uint32_t TimeGetTime() override;
    uint32_t TickCount() override;
    bool GetDevCaps(TimerCaps& caps) override;
    void BeginPeriod(uint32_t period) override;
    void EndPeriod(uint32_t period) override;
    void Sleep(uint32_t ms) override;
    void SleepUntil(uint32_t deadline) override;

    // Moves both counters on by ms.
    void Advance(uint32_t ms);
    // Sets the coarse counter apart from the precise one (both then advance together).
    void SetTickCount(uint32_t ticks);
    // What GetDevCaps reports; available false makes it fail.
    void SetDevCaps(bool available, TimerCaps caps);

    // The milliseconds each sleep took, in order; cleared by TakeSleeps.
    std::vector<uint32_t> TakeSleeps();
    std::vector<uint32_t> GetBeginPeriods();
    std::vector<uint32_t> GetEndPeriods();

private:
    void AdvanceLocked(uint32_t ms);

    std::mutex m_mutex;
    uint32_t m_time;
    uint32_t m_ticks;
    bool m_capsAvailable = true;
    TimerCaps m_caps{1, 1000000};
    std::vector<uint32_t> m_sleeps;
    std::vector<uint32_t> m_beginPeriods;
    std::vector<uint32_t> m_endPeriods;
};

}  // namespace platform

#pragma once
// The process's time source: millisecond counters, timer resolution and sleeps, behind one
// interface so that tests can run the engine's timing classes on a fake clock.
#include <cstdint>

namespace platform {

inline constexpr uint64_t kNanosPerMilli = 1000000;

// Nanoseconds on the monotonic clock (never jumps, unrelated to wall time).
uint64_t MonotonicNanoseconds();

// Milliseconds on the monotonic clock, wrapping at 2^32 like a 32-bit tick counter.
uint32_t MonotonicMilliseconds();

// Sleeps until the monotonic clock reaches the deadline (returns at once when it has).
void SleepUntilNanoseconds(uint64_t deadline);

struct TimerCaps {
    uint32_t periodMin;  // ms
    uint32_t periodMax;  // ms
};

class Clock {
public:
    virtual ~Clock() = default;

    // The precise millisecond counter (the one the raised timer period serves).
    virtual uint32_t TimeGetTime() = 0;
    // The coarse millisecond counter.
    virtual uint32_t TickCount() = 0;

    // Timer resolution: the range of periods the device allows; false when unknown.
    virtual bool GetDevCaps(TimerCaps& caps) = 0;
    virtual void BeginPeriod(uint32_t period) = 0;
    virtual void EndPeriod(uint32_t period) = 0;

    // Sleeps for ms milliseconds.
    virtual void Sleep(uint32_t ms) = 0;
    // Sleeps until TimeGetTime reaches the deadline; returns at once when it has (the
    // difference is taken as a signed 32-bit number, so the wrap is handled).
    virtual void SleepUntil(uint32_t deadline) = 0;
};

// The clock in use: the real one unless a test installed another.
Clock& CurrentClock();
// Installs a clock (null restores the real one). The caller keeps it alive while in use.
void SetClock(Clock* clock);

}  // namespace platform

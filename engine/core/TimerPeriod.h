#pragma once
// The process-wide time base of the stopwatches. One shared instance lives while any
// stopwatch does: the first stopwatch creates it, which raises the timer resolution when
// the device allows a period below 10 ms; the last one destroys it, which lowers it again.
#include "platform/time/Clock.h"

#include <cstdint>

class CTimerPeriod {
public:
    explicit CTimerPeriod(platform::Clock& clock);
    ~CTimerPeriod();
    CTimerPeriod(const CTimerPeriod&) = delete;
    CTimerPeriod& operator=(const CTimerPeriod&) = delete;

    // True when the period was raised; the time base is then the precise counter.
    bool IsBegun() const { return m_begun; }
    const platform::TimerCaps& GetCaps() const { return m_caps; }

    // The time base in milliseconds (wraps at 2^32).
    uint32_t Now() const;
    // Sleeps until the time base reaches due; returns at once when it has.
    void SleepUntil(uint32_t due) const;

    // Counting of live stopwatches: AddUser creates the shared instance on the first user
    // (on the current clock) and returns it; RemoveUser destroys it after the last one.
    static CTimerPeriod* AddUser();
    static void RemoveUser();
    // The shared instance, null while no stopwatch exists.
    static CTimerPeriod* GetShared();

private:
    static constexpr uint32_t kMaxRaisedPeriod = 10;

    platform::Clock& m_clock;
    bool m_begun = false;
    platform::TimerCaps m_caps{};
};

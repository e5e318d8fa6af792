#pragma once
// A pausable millisecond stopwatch on the shared time base (CTimerPeriod). All differences
// are taken in unsigned 32-bit arithmetic, so readings stay right across the counter's wrap.
#include <cstdint>

class CTimerPeriod;

class CStopWatchInterface {
public:
    virtual void Start() = 0;
    virtual uint32_t GetTime() const = 0;
    virtual void SetTime(uint32_t time) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual ~CStopWatchInterface() = default;
};

class CStopWatch : public CStopWatchInterface {
public:
    CStopWatch();
    ~CStopWatch() override;
    CStopWatch(const CStopWatch&) = delete;
    CStopWatch& operator=(const CStopWatch&) = delete;

    // Reads 0 from now on, running.
    void Start() override;
    // Milliseconds since Start, not counting paused spans.
    uint32_t GetTime() const override;
    // Makes the watch read time, paused or running.
    void SetTime(uint32_t time) override;
    // Pauses nest: the watch runs again after as many Resume calls.
    void Pause() override;
    void Resume() override;

    bool IsPaused() const { return m_pauseCount > 0; }
    // Sleeps until a running watch reads time (on an absolute deadline, so an early wake-up
    // or a late one is not carried over); a paused watch sleeps for the difference.
    void SleepUntil(uint32_t time) const;

private:
    uint32_t Now() const;

    CTimerPeriod* m_period;
    uint32_t m_start = 0;
    uint32_t m_pauseTime = 0;
    int32_t m_pauseCount = 0;
};

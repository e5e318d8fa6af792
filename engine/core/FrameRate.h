#pragma once
// Paces a loop to a fixed number of frames per second on an absolute schedule. Wait ends a
// frame: it sleeps until the next frame is due, or, when the frame ran late, keeps the
// schedule without sleeping and raises the skip flag once a frame ends three frame lengths
// or more behind, telling the loop to leave out drawing.
#include "engine/core/StopWatch.h"

#include <cstdint>

class CFrameRateInterface {
public:
    virtual void SetFps(uint32_t fps) = 0;
    virtual uint32_t GetFps() const = 0;
    virtual uint32_t GetMeasuredFps() const = 0;
    virtual uint32_t GetLoad() const = 0;
    virtual uint32_t GetSkipCount() const = 0;
    virtual void Reset() = 0;
    virtual void Wait() = 0;
    virtual bool IsSkip() const = 0;
    virtual void ClearWorkTime() = 0;
    virtual uint32_t GetWorkTime() const = 0;
    virtual void ClearFrameCount() = 0;
    virtual uint32_t GetFrameCount() const = 0;
    virtual ~CFrameRateInterface() = default;
};

class CFrameRate : public CFrameRateInterface {
public:
    // Starts its clock and paces at 60 frames per second.
    CFrameRate();

    // Restarts pacing at fps frames per second; 0 turns pacing off.
    void SetFps(uint32_t fps) override;
    uint32_t GetFps() const override { return m_fps; }
    // Frames per second over the last 15 (or, once the ring is full, 31) frame intervals;
    // 0 until 16 frames have ended.
    uint32_t GetMeasuredFps() const override;
    // Idle share of the frame time in percent; 0 until 16 frames have ended.
    uint32_t GetLoad() const override;
    // Late frames of the previous second (a second is fps frames).
    uint32_t GetSkipCount() const override { return m_lateLastSecond; }
    // Starts the schedule now and clears the skip flag and late counts.
    void Reset() override;
    // Ends a frame; see the class comment.
    void Wait() override;
    bool IsSkip() const override { return m_skip; }
    void ClearWorkTime() override { m_workTotal = 0; }
    // Summed work time of the frames that ended on time.
    uint32_t GetWorkTime() const override { return m_workTotal; }
    void ClearFrameCount() override { m_frameCount = 0; }
    uint32_t GetFrameCount() const override { return m_frameCount; }

private:
    static constexpr uint32_t kRingSize = 32;
    static constexpr uint32_t kPeriodScale = 65536000;  // 1000 ms in 16.16 fixed point
    static constexpr uint32_t kForgetLateness = 250;    // ms
    static constexpr uint32_t kSkipFrames = 3;

    void RecordTimestamp(uint32_t now);
    void EndOnTime(uint32_t work, uint32_t frameLength);
    void EndLate(uint32_t now, uint32_t work, uint32_t frameLength);

    uint32_t m_fps = 0;
    uint32_t m_period = 0;      // 16.16 ms
    uint32_t m_frameStart = 0;  // stopwatch ms
    uint32_t m_phase = 0;       // 16.16 ms
    uint32_t m_workTotal = 0;
    uint32_t m_timestamps[kRingSize] = {};
    uint32_t m_workTimes[kRingSize] = {};
    uint32_t m_ringCount = 0;  // 0..63, then cycles through 32..63
    uint32_t m_frameCount = 0;
    bool m_skip = false;
    uint32_t m_lateLastSecond = 0;
    uint32_t m_lateThisSecond = 0;
    CStopWatch m_stopwatch;
};

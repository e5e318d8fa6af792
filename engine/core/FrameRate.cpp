/*
 * Paces frames by comparing the work time since m_frameStart with the frame's length, then
 * sleeping or moving the schedule on. Each Wait also fills two rings, timestamps and work times,
 * from which the measured rate and the load are computed.
 */
#include "engine/core/FrameRate.h"

CFrameRate::CFrameRate() { SetFps(60); }

void CFrameRate::SetFps(uint32_t fps) {
    Reset();
    ClearWorkTime();
    m_frameCount = 0;
    m_ringCount = 0;
    m_fps = fps;
    if (fps != 0) {
        m_phase = 0;
        m_period = kPeriodScale / fps;
    }
}

uint32_t CFrameRate::GetMeasuredFps() const {
    if (m_ringCount < 16) {
        return 0;
    }
    uint32_t span;
    uint32_t intervals;
    if (m_ringCount < kRingSize) {
        span = m_timestamps[m_ringCount - 1] - m_timestamps[m_ringCount - 16];
        intervals = 15;
    } else {
        // In a full ring the slot about to be overwritten holds the oldest timestamp.
        span = m_timestamps[(m_ringCount - 1) % kRingSize] - m_timestamps[m_ringCount % kRingSize];
        intervals = kRingSize - 1;
    }
    if (span == 0) {
        return 0;
    }
    // Adding half the span rounds to nearest: 15 intervals in 250 ms give (125 + 15000) / 250 =
    // 60.
    return (span / 2 + intervals * 1000) / span;
}

uint32_t CFrameRate::GetLoad() const {
    if (m_ringCount < 16) {
        return 0;
    }
    uint32_t sum = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        sum += m_workTimes[i];
    }
    // The sum covers 16 frames, so sum * fps / 160 is the busy percentage: 80 ms at 60 fps is 30,
    // which returns 70.
    return 100 - (sum * m_fps) / 160;
}

void CFrameRate::Reset() {
    m_frameStart = m_stopwatch.GetTime();
    m_skip = false;
    m_lateLastSecond = 0;
    m_lateThisSecond = 0;
}

void CFrameRate::Wait() {
    uint32_t now = m_stopwatch.GetTime();
    if (m_fps != 0 && m_frameCount % m_fps == 0) {
        m_lateLastSecond = m_lateThisSecond;
        m_lateThisSecond = 0;
    }
    RecordTimestamp(now);
    m_frameCount += 1;
    if (m_fps == 0) {
        m_workTimes[m_ringCount % kRingSize] = 0;
        return;
    }
    // Carrying the fraction over keeps the average exact: at 60 fps the first frames last 16, 17,
    // 16 and 17 ms.
    m_phase = (m_phase & 0xFFFF) + m_period;
    uint32_t frameLength = m_phase >> 16;
    uint32_t work = now - m_frameStart;
    if (work < frameLength) {
        EndOnTime(work, frameLength);
    } else {
        EndLate(now, work, frameLength);
    }
}

void CFrameRate::RecordTimestamp(uint32_t now) {
    m_timestamps[m_ringCount % kRingSize] = now;
    m_ringCount += 1;
    // Falling back from 64 to 32 keeps the same slot and still marks the ring as full.
    if (m_ringCount == 2 * kRingSize) {
        m_ringCount = kRingSize;
    }
}

void CFrameRate::EndOnTime(uint32_t work, uint32_t frameLength) {
    m_workTotal += work;
    m_workTimes[m_ringCount % kRingSize] = work;
    m_skip = false;
    // Advances by the frame length, not to the current time, so oversleeping does not add up.
    m_frameStart += frameLength;
    m_stopwatch.SleepUntil(m_frameStart);
}

void CFrameRate::EndLate(uint32_t now, uint32_t work, uint32_t frameLength) {
    uint32_t lateness = work - frameLength;
    // After so long a stall the schedule restarts at now instead of being caught up.
    if (lateness >= kForgetLateness) {
        lateness = 0;
    }
    m_skip = lateness >= kSkipFrames * frameLength;
    if (m_skip) {
        m_lateThisSecond += 1;
    }
    m_frameStart = now - lateness;
    m_workTimes[m_ringCount % kRingSize] = 0;
}

/*
 * Keeps a start stamp instead of an elapsed count: a reading subtracts it from the shared clock
 * or, while paused, from the stamp taken at the first Pause.
 */
#include "engine/core/StopWatch.h"

#include "engine/core/TimerPeriod.h"

CStopWatch::CStopWatch() : m_period(CTimerPeriod::AddUser()) { Start(); }

CStopWatch::~CStopWatch() { CTimerPeriod::RemoveUser(); }

void CStopWatch::Start() {
    m_start = Now();
    m_pauseCount = 0;
}

uint32_t CStopWatch::GetTime() const { return (IsPaused() ? m_pauseTime : Now()) - m_start; }

void CStopWatch::SetTime(uint32_t time) { m_start = (IsPaused() ? m_pauseTime : Now()) - time; }

void CStopWatch::Pause() {
    if (m_pauseCount++ == 0) {
        m_pauseTime = Now();
    }
}

void CStopWatch::Resume() {
    if (!IsPaused()) {
        return;  // unpaired: ignored, so that a later Pause still pauses
    }
    if (--m_pauseCount == 0) {
        // Shifts the start by the paused span: start 100, paused at 150, resumed at 400 gives
        // start 350, so the reading is still 50.
        m_start += Now() - m_pauseTime;
    }
}

void CStopWatch::SleepUntil(uint32_t time) const {
    if (IsPaused()) {
        m_period->SleepUntil(Now() + (time - GetTime()));
        return;
    }
    m_period->SleepUntil(m_start + time);
}

uint32_t CStopWatch::Now() const { return m_period->Now(); }

/*
 * Keeps two counters and logs of the sleeps and period calls, all behind one mutex, so a test can
 * read them while other threads use the clock. Sleeping never blocks: it moves both counters and
 * returns.
 */
#include "platform/time/FakeClock.h"

namespace platform {

FakeClock::FakeClock(uint32_t start) : m_time(start), m_ticks(start) {}

uint32_t FakeClock::TimeGetTime() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_time;
}

uint32_t FakeClock::TickCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ticks;
}

bool FakeClock::GetDevCaps(TimerCaps& caps) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The caps are filled in even when the call reports failure.
    caps = m_caps;
    return m_capsAvailable;
}

void FakeClock::BeginPeriod(uint32_t period) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_beginPeriods.push_back(period);
}

void FakeClock::EndPeriod(uint32_t period) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_endPeriods.push_back(period);
}

void FakeClock::Sleep(uint32_t ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sleeps.push_back(ms);
    AdvanceLocked(ms);
}

void FakeClock::SleepUntil(uint32_t deadline) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The signed difference copes with the wrap: from 0xFFFFFFF0 to deadline 0x10 it is 32 ms
    // ahead. A deadline already passed is logged as a sleep of 0.
    int32_t ahead = static_cast<int32_t>(deadline - m_time);
    uint32_t ms = ahead > 0 ? static_cast<uint32_t>(ahead) : 0;
    m_sleeps.push_back(ms);
    AdvanceLocked(ms);
}

void FakeClock::Advance(uint32_t ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    AdvanceLocked(ms);
}

void FakeClock::SetTickCount(uint32_t ticks) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ticks = ticks;
}

void FakeClock::SetDevCaps(bool available, TimerCaps caps) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_capsAvailable = available;
    m_caps = caps;
}

std::vector<uint32_t> FakeClock::TakeSleeps() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<uint32_t> taken;
    // The swap hands over the log and leaves an empty one, so the next call returns just the later
    // sleeps.
    taken.swap(m_sleeps);
    return taken;
}

std::vector<uint32_t> FakeClock::GetBeginPeriods() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_beginPeriods;
}

std::vector<uint32_t> FakeClock::GetEndPeriods() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_endPeriods;
}

// The caller holds m_mutex; it is not recursive, so locking it again here would deadlock.
void FakeClock::AdvanceLocked(uint32_t ms) {
    m_time += ms;
    m_ticks += ms;
}

}  // namespace platform


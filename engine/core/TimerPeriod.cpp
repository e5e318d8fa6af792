/*
 * Gives the stopwatches one millisecond time base. The constructor tries to raise the timer
 * resolution and keeps the outcome in m_begun, which then decides the clock that Now and
 * SleepUntil use and whether the destructor lowers the resolution again. AddUser and RemoveUser
 * count users under a mutex, so their calls must come in pairs.
 */
#include "engine/core/TimerPeriod.h"

#include <mutex>

namespace {

// Owns the shared instance; one left alive at exit is destroyed with the holder.
struct SharedPeriod {
    std::mutex mutex;
    CTimerPeriod* instance = nullptr;
    int32_t users = 0;

    ~SharedPeriod() { delete instance; }
};

SharedPeriod& Shared() {
    static SharedPeriod shared;
    return shared;
}

}  // namespace

CTimerPeriod::CTimerPeriod(platform::Clock& clock) : m_clock(clock) {
    if (m_clock.GetDevCaps(m_caps) && m_caps.periodMin < kMaxRaisedPeriod) {
        m_clock.BeginPeriod(m_caps.periodMin);
        m_begun = true;
    } else {
        m_caps.periodMin = 1;
        m_begun = false;
    }
}

CTimerPeriod::~CTimerPeriod() {
    if (m_begun) {
        m_clock.EndPeriod(m_caps.periodMin);
    }
}

uint32_t CTimerPeriod::Now() const { return m_begun ? m_clock.TimeGetTime() : m_clock.TickCount(); }

void CTimerPeriod::SleepUntil(uint32_t due) const {
    if (m_begun) {
        m_clock.SleepUntil(due);
        return;
    }
    // Taken as signed, the distance survives the wrap at 2^32: due 5 at tick 0xFFFFFFFB is 10 ms
    // ahead, while a due time already past comes out negative and causes no sleep.
    int32_t ahead = static_cast<int32_t>(due - m_clock.TickCount());
    if (ahead > 0) {
        m_clock.Sleep(static_cast<uint32_t>(ahead));
    }
}

CTimerPeriod* CTimerPeriod::AddUser() {
    SharedPeriod& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.users++ == 0 && !shared.instance) {
        shared.instance = new CTimerPeriod(platform::CurrentClock());
    }
    return shared.instance;
}

void CTimerPeriod::RemoveUser() {
    SharedPeriod& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (--shared.users == 0 && shared.instance) {
        delete shared.instance;
        shared.instance = nullptr;
    }
}

CTimerPeriod* CTimerPeriod::GetShared() {
    SharedPeriod& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.instance;
}

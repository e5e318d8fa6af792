/*
 * Implements Clock on the monotonic helpers, turning each sleep into an absolute deadline in
 * nanoseconds.
 */
#include "platform/time/RealClock.h"

namespace platform {

uint32_t RealClock::TimeGetTime() { return MonotonicMilliseconds(); }

uint32_t RealClock::TickCount() { return MonotonicMilliseconds(); }

bool RealClock::GetDevCaps(TimerCaps& caps) {
    caps.periodMin = 1;
    caps.periodMax = 1000000;
    return true;
}

void RealClock::BeginPeriod(uint32_t) {}

void RealClock::EndPeriod(uint32_t) {}

void RealClock::Sleep(uint32_t ms) {
    // kNanosPerMilli is 64-bit, so the product does not overflow for large ms.
    SleepUntilNanoseconds(MonotonicNanoseconds() + ms * kNanosPerMilli);
}

void RealClock::SleepUntil(uint32_t deadline) {
    // Widen the 32-bit deadline against the current 64-bit millisecond count.
    uint64_t nowMs = MonotonicNanoseconds() / kNanosPerMilli;
    // With a low word of 0xFFFFFFFE and deadline 3, ahead is 5, and adding it to the 64-bit count
    // carries past the wrap.
    int32_t ahead = static_cast<int32_t>(deadline - static_cast<uint32_t>(nowMs));
    if (ahead <= 0) {
        return;
    }
    SleepUntilNanoseconds((nowMs + static_cast<uint64_t>(ahead)) * kNanosPerMilli);
}

}  // namespace platform

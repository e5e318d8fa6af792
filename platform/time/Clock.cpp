/*
 * Reads and waits on the system's monotonic clock, and holds the process-wide pointer that decides
 * which Clock callers get.
 */
#include "platform/time/Clock.h"

#include "platform/time/RealClock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace platform {

namespace {

constexpr uint64_t kNanosPerSecond = 1000000000;

RealClock g_realClock;
std::atomic<Clock*> g_clock{nullptr};

}  // namespace

uint64_t MonotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * kNanosPerSecond + static_cast<uint64_t>(ts.tv_nsec);
}

uint32_t MonotonicMilliseconds() {
    // The cast drops the high bits, which gives the wrap at 2^32.
    return static_cast<uint32_t>(MonotonicNanoseconds() / kNanosPerMilli);
}

void SleepUntilNanoseconds(uint64_t deadline) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadline / kNanosPerSecond);
    ts.tv_nsec = static_cast<long>(deadline % kNanosPerSecond);
    // A signal can end the wait early; as the deadline is absolute, repeating the same call does
    // not lengthen the sleep.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

Clock& CurrentClock() {
    Clock* clock = g_clock.load(std::memory_order_acquire);
    // Null stands for the real clock.
    return clock ? *clock : g_realClock;
}

void SetClock(Clock* clock) { g_clock.store(clock, std::memory_order_release); }

}  // namespace platform

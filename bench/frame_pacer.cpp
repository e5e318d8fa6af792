// Runs the frame pacer on the real clock at 60 fps and reports how well it keeps time:
// mean frame length and its spread, how late frames woke against the schedule, and how many
// frames were flagged to skip drawing.
#include "engine/core/FrameRate.h"
#include "platform/time/Clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kFrames = 600;
constexpr uint64_t kPeriod60 = 65536000 / 60;  // 16.16 ms
constexpr double kNanosPerMilli = 1e6;

// Milliseconds from the first frame's start to the end of frame n on the pacer's schedule.
uint64_t ScheduleAfter(uint64_t frames) { return frames * kPeriod60 >> 16; }

struct Figures {
    double meanMs;
    double spreadMs;
    double maxLateMs;
    int framesOver1Ms;
};

Figures Measure(const std::vector<uint64_t>& wakes) {
    double sum = 0;
    for (size_t i = 1; i < wakes.size(); ++i) {
        sum += static_cast<double>(wakes[i] - wakes[i - 1]);
    }
    double mean = sum / (wakes.size() - 1);
    double squares = 0;
    for (size_t i = 1; i < wakes.size(); ++i) {
        double d = static_cast<double>(wakes[i] - wakes[i - 1]) - mean;
        squares += d * d;
    }
    // Wake-up against the schedule (wakes[i] ends frame i + 1); the earliest wake-up stands
    // for the schedule's origin.
    std::vector<int64_t> offsets;
    for (size_t i = 0; i < wakes.size(); ++i) {
        offsets.push_back(static_cast<int64_t>(wakes[i] - ScheduleAfter(i + 1) * 1000000));
    }
    int64_t origin = *std::min_element(offsets.begin(), offsets.end());
    Figures f{mean / kNanosPerMilli, std::sqrt(squares / (wakes.size() - 1)) / kNanosPerMilli, 0, 0};
    for (int64_t offset : offsets) {
        double late = static_cast<double>(offset - origin) / kNanosPerMilli;
        f.maxLateMs = std::max(f.maxLateMs, late);
        f.framesOver1Ms += late > 1.0 ? 1 : 0;
    }
    return f;
}

void BM_FramePacer60(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<uint64_t> wakes;
        wakes.reserve(kFrames + 1);
        int skipped = 0;
        CFrameRate pacer;
        // The first frame starts when the pacer is built; measure from its end.
        pacer.Wait();
        wakes.push_back(platform::MonotonicNanoseconds());
        for (int frame = 0; frame < kFrames; ++frame) {
            pacer.Wait();
            wakes.push_back(platform::MonotonicNanoseconds());
            skipped += pacer.IsSkip() ? 1 : 0;
        }
        Figures f = Measure(wakes);
        state.counters["mean_ms"] = f.meanMs;
        state.counters["spread_ms"] = f.spreadMs;
        state.counters["max_late_ms"] = f.maxLateMs;
        state.counters["late_over_1ms"] = f.framesOver1Ms;
        state.counters["skipped_draws"] = skipped;
        std::printf("frames %d: mean %.4f ms, spread %.4f ms, latest wake %.4f ms behind schedule, "
                    "%d frames over 1 ms late, %d skipped draws\n",
                    kFrames, f.meanMs, f.spreadMs, f.maxLateMs, f.framesOver1Ms, skipped);
    }
}

}  // namespace

BENCHMARK(BM_FramePacer60)->Iterations(1)->Unit(benchmark::kMillisecond);

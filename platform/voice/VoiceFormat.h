#pragma once
// The one sound format of voice chat: 16 kHz mono signed 16-bit samples, sent in 20 ms frames.
#include <cstddef>
#include <cstdint>

namespace platform::voice {

inline constexpr int kSampleRate = 16000;
inline constexpr size_t kFrameSamples = 320;  // 20 ms
inline constexpr int kFramesPerSecond = kSampleRate / static_cast<int>(kFrameSamples);
// The largest coded frame: anything longer is refused as damaged.
inline constexpr size_t kCodedLimit = 400;

}  // namespace platform::voice

#pragma once
// A short test clip: the first half of its pictures red, the rest blue, a white square that
// moves one step right per picture, and a 440 Hz tone as its sound.
#include <cmath>
#include <string>

#include "platform/video/MovieEncoder.h"

inline constexpr int kClipWidth = 96, kClipHeight = 64, kClipFrames = 10, kClipFps = 25;
inline constexpr uint32_t kClipRed = 0xFFE02020, kClipBlue = 0xFF2020E0;

inline MovieSpec ClipSpec(bool withSound = true) {
    MovieSpec spec;
    spec.width = kClipWidth;
    spec.height = kClipHeight;
    spec.framesPerSecond = kClipFps;
    spec.frameCount = kClipFrames;
    spec.paint = [](int index, uint32_t* pixels) {
        for (int y = 0; y < kClipHeight; ++y)
            for (int x = 0; x < kClipWidth; ++x) {
                const bool square = x >= 8 + index * 4 && x < 24 + index * 4 && y >= 24 && y < 40;
                pixels[y * kClipWidth + x] = square ? 0xFFFFFFFF : index < kClipFrames / 2 ? kClipRed : kClipBlue;
            }
    };
    if (withSound) {
        const int frames = spec.soundRate * kClipFrames / kClipFps;
        for (int i = 0; i < frames; ++i) {
            const auto s = int16_t(8000 * std::sin(2 * 3.14159265358979 * 440.0 * i / spec.soundRate));
            spec.sound.push_back(s), spec.sound.push_back(s);
        }
    }
    return spec;
}

inline std::string ClipImage(bool withSound = true) {
    std::string out;
    EncodeMovie(ClipSpec(withSound), out);
    return out;
}

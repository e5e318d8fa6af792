#pragma once
// A one-second tone in the program folder ("tone.wav") and 3D sound handles on it, for tests
// that count or follow what weapons and pools play on a loopback device.
#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>

#include "engine/core/SoundMgr.h"
#include "engine/core/Y3DSoundContext.h"
#include "game/shell/SoundEffect.h"
#include "tests/platform/audio/TestWav.h"
#include "tests/support/TempFolder.h"

namespace tone_sound {

inline void WriteTone(CTempFolder& folder, int rate) {
    folder.Write("tone.wav", std::string_view(reinterpret_cast<const char*>(MakeToneWav(rate, 1, rate).data()),
                                              44 + size_t(rate) * 2));
}

// A new handle on the tone (the caller takes its reference).
inline CSoundEffect* MakeTone(CY3DSoundContext& sound) {
    SoundDesc desc{};
    std::snprintf(desc.name, sizeof desc.name, "tone.wav");
    desc.kind = 1;
    desc.volume = 255;
    desc.minDistance = 1.0f;
    desc.maxDistance = 1000.0f;
    desc.loopEnd = -1;
    CSound* sample = sound.GetSoundMgr()->CreateSound(desc);
    EXPECT_NE(sample, nullptr);
    return new CSoundEffect(2, 1, sample);
}

}  // namespace tone_sound

#pragma once
// Start settings of the sound manager, ten 32-bit values in this order.
#include <cstdint>

struct CSoundSettings {
    int32_t output;          // 0 no sound, 1 DirectSound, 2 wave-out, 3 A3D
    int32_t driver;          // 0-based driver index
    int32_t speakerMode;     // 1 mono, any other value stereo
    int32_t mixRate;         // Hz
    int32_t sfxVolume;       // sound-effect master volume, 0 to 255
    int32_t maxChannels;
    int32_t mixBufferMs;
    int32_t streamBufferMs;
    float rolloff;           // 3D rolloff factor
    int32_t reserved;        // kept by the sound context, no effect
};

static_assert(sizeof(CSoundSettings) == 40);

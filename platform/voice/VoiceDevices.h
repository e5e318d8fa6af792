#pragma once
// The microphone and the loudspeaker of voice chat, in the format of VoiceFormat.h. Both are
// polled from the application thread: the capture hands over what it has recorded since the
// last read; the playback keeps one stream per talker, topped up a few frames ahead of what
// it is playing. OpenVoiceDevices gives the sound card's default devices (OpenAL); tests make
// their own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/voice/VoiceFormat.h"

namespace platform::voice {

class AudioCapture {
public:
    virtual ~AudioCapture() = default;
    // Opens the device and starts recording; false when there is no microphone.
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // Takes up to max recorded samples; the number taken.
    virtual size_t Read(int16_t* samples, size_t max) = 0;
};

class VoicePlayback {
public:
    virtual ~VoicePlayback() = default;
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // How many frames the talker's stream takes now to stay topped up (a talker not heard
    // before gets a stream).
    virtual size_t FramesWanted(uint32_t talker) = 0;
    // Samples of the talker's stream still to play (0 once it ran dry).
    virtual size_t SamplesQueued(uint32_t talker) = 0;
    // One frame of kFrameSamples samples after what the talker's stream already holds.
    virtual void Play(uint32_t talker, const int16_t* frame) = 0;
    // The talker's stream goes.
    virtual void Remove(uint32_t talker) = 0;
};

struct VoiceDevices {
    std::unique_ptr<AudioCapture> capture;
    std::unique_ptr<VoicePlayback> playback;
};

using VoiceDeviceFactory = std::function<VoiceDevices()>;

// The default capture device and a playback device of voice's own (not yet started).
VoiceDevices OpenVoiceDevices();

// Voice's playback on an OpenAL loopback device instead of the sound card: its streams play
// only as far as Render mixes them, so the mixer pulls frames at a pace the caller sets.
class LoopbackVoicePlayback : public VoicePlayback {
public:
    // Mixes the next frames sample frames of what plays (stereo 16-bit at the device's rate)
    // into out; false before Start.
    virtual bool Render(int16_t* out, size_t frames) = 0;
};

std::unique_ptr<LoopbackVoicePlayback> OpenLoopbackVoicePlayback(int rate);

}  // namespace platform::voice

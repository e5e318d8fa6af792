#pragma once
// The animation channels of a model: each channel plays its own time range, forward, backward
// or as a transition, and drives the frames that name it.
//
// Channel arguments: in the setters and in Play, PlayTransition and Stop a negative channel
// means every channel and a channel at or above the count is ignored; the getters read
// channel 0 for a negative channel and 0 (false) for one at or above the count.
#include <cstddef>
#include <cstdint>
#include <vector>

struct AnimationChannel {
    bool playing = false;
    bool loop = false;
    float time = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
    float speed = 0.0f;
    bool transition = false;
};

class CAnimationChannels {
public:
    // count channels (1 when 0), each stopped at time 0 over 0 .. length at speed 1.
    void Reset(uint32_t count, uint32_t length);
    // All zero, one channel (terrain and sky box).
    void ResetEmpty(uint32_t count);

    uint32_t GetCount() const { return uint32_t(m_channels.size()); }
    uint32_t GetLength() const { return m_length; }
    void SetLength(uint32_t length) { m_length = length; }
    // Null for a channel at or above the count or below 0.
    const AnimationChannel* Find(int32_t channel) const;

    float GetTime(int32_t channel) const { return Read(channel).time; }
    bool IsPlaying(int32_t channel) const { return Read(channel).playing; }
    bool IsLoop(int32_t channel) const { return Read(channel).loop; }
    float GetStart(int32_t channel) const { return Read(channel).start; }
    float GetEnd(int32_t channel) const { return Read(channel).end; }
    float GetSpeed(int32_t channel) const { return Read(channel).speed; }
    void SetTime(int32_t channel, float value);
    void SetPlaying(int32_t channel, bool value);
    void SetLoop(int32_t channel, bool value);
    void SetStart(int32_t channel, float value);
    void SetEnd(int32_t channel, float value);
    void SetSpeed(int32_t channel, float value);

    // A negative end plays to the animation length.
    void Play(int32_t channel, float start, float end, float speed, bool loop);
    // Blends over duration time units to the pose at target. False when the channel selects
    // nothing (the frames then start no transition).
    bool PlayTransition(int32_t channel, float duration, float target, float speed);
    void Stop(int32_t channel);
    // Advances every playing channel by one step.
    void Advance();

    // How far a transition channel has come: (time - start) / (end - start), 0 when start
    // equals end.
    static float BlendFactor(const AnimationChannel& channel);

private:
    const AnimationChannel& Read(int32_t channel) const;
    template <class Change>
    void Write(int32_t channel, Change change);
    static void Step(AnimationChannel& c);

    std::vector<AnimationChannel> m_channels;
    uint32_t m_length = 0;
};

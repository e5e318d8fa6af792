/*
 * Holds the play state of a set of channels and moves each playing one along its time range by its
 * speed on every Advance. Reset or ResetEmpty sizes the list, Play and PlayTransition set up a
 * range, and Step then runs it forward, backward or as a transition. Setters go through Write and
 * getters through Read, which settle what an out-of-range channel number means.
 */
#include "engine/render/AnimationChannels.h"

namespace {
const AnimationChannel kNoChannel{};
}

void CAnimationChannels::Reset(uint32_t count, uint32_t length) {
    m_length = length;
    AnimationChannel fresh;
    fresh.end = float(length);
    fresh.speed = 1.0f;
    // At least one channel is made, so channel 0 exists after Reset even for a count of 0.
    m_channels.assign(count == 0 ? 1 : count, fresh);
}

void CAnimationChannels::ResetEmpty(uint32_t count) {
    m_length = 0;
    m_channels.assign(count, AnimationChannel{});
}

const AnimationChannel* CAnimationChannels::Find(int32_t channel) const {
    if (channel < 0 || uint32_t(channel) >= m_channels.size()) return nullptr;
    return &m_channels[size_t(channel)];
}

// Out-of-range reads get the shared constant kNoChannel, so the getters need no null test of their
// own.
const AnimationChannel& CAnimationChannels::Read(int32_t channel) const {
    if (channel < 0) channel = 0;
    const AnimationChannel* c = Find(channel);
    return c ? *c : kNoChannel;
}

template <class Change>
void CAnimationChannels::Write(int32_t channel, Change change) {
    if (channel < 0) {
        for (AnimationChannel& c : m_channels) change(c);
    } else if (uint32_t(channel) < m_channels.size()) {
        change(m_channels[size_t(channel)]);
    }
}

void CAnimationChannels::SetTime(int32_t channel, float value) {
    Write(channel, [&](AnimationChannel& c) { c.time = value; });
}
void CAnimationChannels::SetPlaying(int32_t channel, bool value) {
    Write(channel, [&](AnimationChannel& c) { c.playing = value; });
}
void CAnimationChannels::SetLoop(int32_t channel, bool value) {
    Write(channel, [&](AnimationChannel& c) { c.loop = value; });
}
void CAnimationChannels::SetStart(int32_t channel, float value) {
    Write(channel, [&](AnimationChannel& c) { c.start = value; });
}
void CAnimationChannels::SetEnd(int32_t channel, float value) {
    Write(channel, [&](AnimationChannel& c) { c.end = value; });
}
void CAnimationChannels::SetSpeed(int32_t channel, float value) {
    Write(channel, [&](AnimationChannel& c) { c.speed = value; });
}

void CAnimationChannels::Play(int32_t channel, float start, float end, float speed, bool loop) {
    // The length is taken now: with a length of 100, an end of -1 is stored as 100, and a later
    // SetLength does not move it. A start above the end makes Step run backward.
    float last = end < 0.0f ? float(m_length) : end;
    Write(channel, [&](AnimationChannel& c) {
        c.playing = true;
        c.loop = loop;
        c.time = start;
        c.start = start;
        c.end = last;
        c.speed = speed;
        c.transition = false;
    });
}

bool CAnimationChannels::PlayTransition(int32_t channel, float duration, float target, float speed) {
    if (channel >= 0 && uint32_t(channel) >= m_channels.size()) return false;
    Write(channel, [&](AnimationChannel& c) {
        c.playing = true;
        c.loop = false;
        // Time runs up to the target rather than from 0: duration 5 and target 40 give 35 to 40,
        // so the end is also the target pose's time.
        c.time = target - duration;
        c.start = target - duration;
        c.end = target;
        c.speed = speed;
        c.transition = true;
    });
    return true;
}

void CAnimationChannels::Stop(int32_t channel) {
    Write(channel, [](AnimationChannel& c) { c.playing = false; });
}

void CAnimationChannels::Advance() {
    for (AnimationChannel& c : m_channels)
        if (c.playing) Step(c);
}

// Reaching the end only clamps the time; the channel stops on the following step. From 0 to 10 at
// speed 4 the times are 4, 8, 10, and the fourth step clears playing.
void CAnimationChannels::Step(AnimationChannel& c) {
    auto finish = [&c] {
        c.playing = false;
        c.time = c.end;
    };
    if (c.transition) {
        if (c.time >= c.end) return finish();
        c.time += c.speed;
        if (c.time >= c.end) c.time = c.end;
        return;
    }
    if (c.end >= c.start) {
        if (c.time >= c.end) {
            if (!c.loop) return finish();
            // A loop restarts and advances in the same step, so at speed 4 the time after 10 is 4,
            // not 0.
            c.time = c.start;
        }
        c.time += c.speed;
        if (c.time >= c.end) c.time = c.end;
        return;
    }
    if (!(c.end < c.start)) return;  // an end or start that is not a number: neither way
    if (c.time <= c.end) {
        if (!c.loop) return finish();
        c.time = c.start;
    }
    // Speed is subtracted here, so a positive speed also drives backward play: 30 to 10 at speed 8
    // gives 22, 14, 10.
    c.time -= c.speed;
    if (c.time <= c.end) c.time = c.end;
}

float CAnimationChannels::BlendFactor(const AnimationChannel& channel) {
    // Avoids dividing by zero for a transition of duration 0. Otherwise, start 35, end 40 and time
    // 37 give 0.4.
    if (channel.start == channel.end) return 0.0f;
    return (channel.time - channel.start) / (channel.end - channel.start);
}

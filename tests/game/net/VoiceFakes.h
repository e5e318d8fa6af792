#pragma once
// Synthetic voice devices: a microphone fed by the test and a loudspeaker that writes down,
// per talker, what it would play on a timeline of 20 ms device frames.
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <numbers>
#include <vector>

#include "platform/voice/VoiceDevices.h"

namespace voicetest {

using platform::voice::kFrameSamples;

// One frame of a tone at hz, amplitude 8000, continuing the phase of frame number index.
inline std::vector<int16_t> ToneFrame(double hz, size_t index) {
    std::vector<int16_t> frame(kFrameSamples);
    for (size_t i = 0; i < kFrameSamples; ++i) {
        const double t = static_cast<double>(index * kFrameSamples + i) / platform::voice::kSampleRate;
        frame[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * std::numbers::pi * hz * t));
    }
    return frame;
}

// Level of a frame relative to full scale, as a root mean square.
inline double Rms(const int16_t* frame) {
    double sum = 0;
    for (size_t i = 0; i < kFrameSamples; ++i) sum += static_cast<double>(frame[i]) * frame[i];
    return std::sqrt(sum / kFrameSamples) / 32768.0;
}

struct Devices;

class SyntheticMic final : public platform::voice::AudioCapture {
public:
    explicit SyntheticMic(Devices* owner = nullptr) : m_owner(owner) {}
    ~SyntheticMic() override;
    bool Start() override { return started = works; }
    void Stop() override { started = false; }
    size_t Read(int16_t* samples, size_t max) override {
        const size_t n = std::min(max, pending.size());
        std::copy_n(pending.begin(), n, samples);
        pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(n));
        return n;
    }
    void Push(const std::vector<int16_t>& frame) { pending.insert(pending.end(), frame.begin(), frame.end()); }

    bool works = true;
    bool started = false;
    std::deque<int16_t> pending;

private:
    Devices* m_owner;
};

class RecordingSpeaker final : public platform::voice::VoicePlayback {
public:
    static constexpr size_t kAhead = 2;  // frames a stream holds beyond the one playing

    struct Track {
        size_t end = 0;                  // device frame after the last one queued
        std::map<size_t, double> level;  // device frame -> rms of what played there
    };

    explicit RecordingSpeaker(Devices* owner = nullptr) : m_owner(owner) {}
    ~RecordingSpeaker() override;

    bool Start() override { return started = works; }
    void Stop() override { started = false; }
    size_t FramesWanted(uint32_t talker) override {
        if (!started) return 0;
        Track& track = tracks.try_emplace(talker, Track{now, {}}).first->second;
        track.end = std::max(track.end, now);  // a stream that ran dry goes on from now
        return now + kAhead - track.end;
    }
    size_t SamplesQueued(uint32_t talker) override {
        const auto found = tracks.find(talker);
        if (!started || found == tracks.end() || found->second.end <= now) return 0;
        return (found->second.end - now) * kFrameSamples;
    }
    void Play(uint32_t talker, const int16_t* frame) override {
        Track& track = tracks[talker];
        track.level[track.end++] = Rms(frame);
    }
    void Remove(uint32_t talker) override { tracks.erase(talker); }
    // One device frame of time passes.
    void Tick() { ++now; }

    // Frames played for the talker, and those of them with sound in them.
    size_t Played(uint32_t talker) const {
        const auto found = tracks.find(talker);
        return found == tracks.end() ? 0 : found->second.level.size();
    }
    size_t Loud(uint32_t talker) const {
        const auto found = tracks.find(talker);
        if (found == tracks.end()) return 0;
        return static_cast<size_t>(std::count_if(found->second.level.begin(), found->second.level.end(),
                                                 [](const auto& entry) { return entry.second > 0.02; }));
    }
    size_t PlayedByAnyone() const {
        size_t n = 0;
        for (const auto& [talker, track] : tracks) n += track.level.size();
        return n;
    }

    bool works = true;
    bool started = false;
    size_t now = 0;
    std::map<uint32_t, Track> tracks;

private:
    Devices* m_owner;
};

// A factory whose devices stay reachable by the test while they exist.
struct Devices {
    SyntheticMic* mic = nullptr;
    RecordingSpeaker* speaker = nullptr;
    int made = 0;
    bool micWorks = true;
    bool speakerWorks = true;

    platform::voice::VoiceDeviceFactory Factory() {
        return [this] {
            platform::voice::VoiceDevices devices;
            auto micOwned = std::make_unique<SyntheticMic>(this);
            auto speakerOwned = std::make_unique<RecordingSpeaker>(this);
            micOwned->works = micWorks;
            speakerOwned->works = speakerWorks;
            mic = micOwned.get();
            speaker = speakerOwned.get();
            devices.capture = std::move(micOwned);
            devices.playback = std::move(speakerOwned);
            ++made;
            return devices;
        };
    }
};

inline SyntheticMic::~SyntheticMic() {
    if (m_owner != nullptr && m_owner->mic == this) m_owner->mic = nullptr;
}

inline RecordingSpeaker::~RecordingSpeaker() {
    if (m_owner != nullptr && m_owner->speaker == this) m_owner->speaker = nullptr;
}

}  // namespace voicetest

// A listener's voice client playing through voice's own OpenAL playback on a loopback device.
// Each game frame the listener takes what has arrived, updates, and the test renders a game
// frame's worth of the mix: the mixer pulls the streams as a sound card would, at 20 ms a
// frame, while the game updates at its own frame rate, and no wall clock runs. Time counts
// samples of the 48 kHz mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "VoiceFakes.h"
#include "game/net/VoicePackets.h"
#include "game/net/YPVoiceClient.h"
#include "platform/voice/VoiceCodec.h"

namespace {

using namespace voicetest;
using platform::voice::kCodedLimit;

constexpr int kMixRate = 48000;
constexpr uint64_t kVoiceFrame = kMixRate / 50;  // 20 ms
constexpr uint64_t kWindow = kMixRate / 100;     // 10 ms, the steps in which the mix is judged
constexpr uint32_t kTalker = 7;

// The real playback, with a note of every frame it was handed.
class TappedLoopback final : public platform::voice::VoicePlayback {
public:
    TappedLoopback() : m_real(platform::voice::OpenLoopbackVoicePlayback(kMixRate)) {}
    bool Start() override { return m_real->Start(); }
    void Stop() override { m_real->Stop(); }
    size_t FramesWanted(uint32_t talker) override { return m_real->FramesWanted(talker); }
    size_t SamplesQueued(uint32_t talker) override { return m_real->SamplesQueued(talker); }
    void Play(uint32_t talker, const int16_t* frame) override {
        played.emplace_back(frame, frame + kFrameSamples);
        m_real->Play(talker, frame);
    }
    void Remove(uint32_t talker) override { m_real->Remove(talker); }

    // Mixes frames more sample frames and keeps the left channel.
    void Render(uint64_t frames) {
        std::vector<int16_t> stereo(frames * 2);
        ASSERT_TRUE(m_real->Render(stereo.data(), frames));
        for (uint64_t i = 0; i < frames; ++i) mixed.push_back(stereo[i * 2]);
    }

    std::vector<std::vector<int16_t>> played;
    std::vector<int16_t> mixed;

private:
    std::unique_ptr<platform::voice::LoopbackVoicePlayback> m_real;
};

// The talker's stretches of speech: frames of a tone, numbered on across stretches as the
// talker numbers its packets, the last of each stretch flagged.
struct Stretch {
    uint64_t start;           // when the talker begins (mix samples)
    size_t frames;
    std::set<size_t> lost;    // frames of the stretch the network loses
};

struct Arrival {
    uint64_t at;
    std::vector<uint8_t> bytes;
};

// What reaches the listener: the talker's game, at the same frame rate, sends each frame at its
// first update after the frame is recorded; the network delays each packet by 5 ms and up to
// jitterMs more, keeping their order.
std::vector<Arrival> Speak(const std::vector<Stretch>& stretches, int fps, int jitterMs, unsigned seed,
                           std::vector<std::vector<uint8_t>>* coded = nullptr) {
    const uint64_t update = kMixRate / static_cast<uint64_t>(fps);
    std::mt19937 random(seed);
    std::uniform_int_distribution<uint64_t> jitter(0, static_cast<uint64_t>(jitterMs) * kMixRate / 1000);
    const uint64_t phase = update / 3;  // the talker's updates fall between the listener's
    platform::voice::VoiceEncoder encoder;
    std::vector<Arrival> arrivals;
    uint16_t sequence = 0;
    size_t toneIndex = 0;
    uint64_t previous = 0;
    for (const Stretch& stretch : stretches) {
        for (size_t i = 0; i < stretch.frames; ++i, ++sequence, ++toneIndex) {
            VoicePacket packet;
            packet.kind = VoicePacketKind::Forwarded;
            packet.talker = kTalker;
            packet.sequence = sequence;
            packet.flags = i + 1 == stretch.frames ? kVoiceLastFrame : 0;
            packet.coded.resize(kCodedLimit);
            packet.coded.resize(encoder.Encode(ToneFrame(440.0, toneIndex).data(), packet.coded.data(), kCodedLimit));
            if (coded != nullptr) coded->push_back(packet.coded);
            const uint64_t recorded = stretch.start + (i + 1) * kVoiceFrame;
            const uint64_t sent = recorded <= phase ? phase : phase + (recorded - phase + update - 1) / update * update;
            const uint64_t at = std::max(previous, sent + kMixRate / 200 + jitter(random));
            previous = at;
            if (stretch.lost.count(i) == 0) arrivals.push_back({at, EncodeVoicePacket(packet)});
        }
    }
    return arrivals;
}

// A listener's game running at fps frames a second.
class Listener {
public:
    explicit Listener(int fps) : m_update(kMixRate / static_cast<uint64_t>(fps)) {
        const bool joined = client.Init([](const uint8_t*, size_t) { return true; }, [this] {
            platform::voice::VoiceDevices devices;
            devices.capture = std::make_unique<SyntheticMic>();
            auto tapped = std::make_unique<TappedLoopback>();
            speaker = tapped.get();
            devices.playback = std::move(tapped);
            return devices;
        }) && client.JoinSession();
        EXPECT_TRUE(joined);
    }

    // Game frames until the time until, each taking what has arrived by its start.
    void Run(const std::vector<Arrival>& arrivals, uint64_t until) {
        for (; m_now < until; m_now += m_update) {
            for (; m_next < arrivals.size() && arrivals[m_next].at <= m_now; ++m_next) {
                client.Receive(arrivals[m_next].bytes.data(), arrivals[m_next].bytes.size());
            }
            client.Update();
            speaker->Render(m_update);
        }
    }

    // The same, with the mixer on a clock of its own, as a sound card's: it pulls `period` samples
    // whenever a period is due, none, one or more between two game frames. Counts the pulls,
    // between the times from and to, that find the talker's stream holding less than a period.
    size_t RunWithMixer(const std::vector<Arrival>& arrivals, uint64_t until, uint64_t period, uint64_t from,
                        uint64_t to) {
        size_t shortPulls = 0;
        for (; m_now < until; m_now += m_update) {
            for (; m_mixed + period <= m_now; m_mixed += period) {
                const size_t held = speaker->SamplesQueued(kTalker);
                if (m_now > from && m_now < to && held * kMixRate < period * platform::voice::kSampleRate) ++shortPulls;
                speaker->Render(period);
            }
            for (; m_next < arrivals.size() && arrivals[m_next].at <= m_now; ++m_next) {
                client.Receive(arrivals[m_next].bytes.data(), arrivals[m_next].bytes.size());
            }
            client.Update();
        }
        return shortPulls;
    }

    // The 10 ms windows of the mix with sound in them, as runs (first window, count).
    std::vector<std::pair<size_t, size_t>> SoundingRuns() const {
        std::vector<std::pair<size_t, size_t>> runs;
        const std::vector<int16_t>& mix = speaker->mixed;
        for (size_t w = 0; (w + 1) * kWindow <= mix.size(); ++w) {
            double sum = 0;
            for (size_t i = w * kWindow; i < (w + 1) * kWindow; ++i) sum += static_cast<double>(mix[i]) * mix[i];
            if (std::sqrt(sum / kWindow) < 300.0) continue;
            if (!runs.empty() && runs.back().first + runs.back().second == w) {
                ++runs.back().second;
            } else {
                runs.emplace_back(w, 1);
            }
        }
        return runs;
    }

    CYPVoiceClient client;
    TappedLoopback* speaker = nullptr;

private:
    uint64_t m_update;
    uint64_t m_now = 0;
    uint64_t m_mixed = 0;
    size_t m_next = 0;
};

TEST(VoiceLoudspeaker, ContinuousSpeechPlaysEveryFrameAtTheGamesFrameRate) {
    struct Case {
        int fps;
        int jitterMs;
    } cases[] = {{60, 0}, {60, 30}, {30, 0}, {30, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " frames a second, jitter up to " << c.jitterMs << " ms");
        constexpr size_t kFrames = 500;  // 10 s
        std::vector<std::vector<uint8_t>> coded;
        const std::vector<Arrival> arrivals = Speak({{kMixRate / 10, kFrames, {}}}, c.fps, c.jitterMs, 11, &coded);
        Listener listener(c.fps);
        listener.Run(arrivals, arrivals.back().at + kMixRate);
        EXPECT_FALSE(listener.client.IsHearing());
        // Every frame decoded in turn, none filled in: exactly what a decoder given every
        // packet makes.
        platform::voice::VoiceDecoder reference;
        const std::vector<std::vector<int16_t>>& played = listener.speaker->played;
        size_t same = 0;
        for (size_t i = 0; i < std::min(played.size(), coded.size()); ++i) {
            std::vector<int16_t> frame(kFrameSamples);
            reference.Decode(coded[i].data(), coded[i].size(), frame.data());
            if (frame != played[i]) break;
            ++same;
        }
        EXPECT_EQ(played.size(), kFrames);
        EXPECT_EQ(same, kFrames) << "frames played as sent before the first that was not";
        // And the mixer played them all: 10 s of sound.
        size_t sounding = 0;
        for (const auto& run : listener.SoundingRuns()) sounding += run.second;
        EXPECT_GE(sounding, 2 * kFrames);
        EXPECT_LE(sounding, 2 * kFrames + 2 * listener.SoundingRuns().size());
    }
}

TEST(VoiceLoudspeaker, GapsAreFilledAndTheNextStretchPlaysWhole) {
    const uint64_t pause = kMixRate;  // between the two stretches of 30 frames
    constexpr size_t kConceal = CVoiceJitterBuffer::kConcealLimit;
    struct Case {
        const char* name;
        std::set<size_t> lost;  // of the first stretch
        size_t handed;          // frames handed to the loudspeaker, filled-in ones included
        bool unbroken;          // the first stretch sounds without a break
    } cases[] = {
        {"nothing lost", {}, 60, true},
        {"one frame lost in the middle", {15}, 60, true},
        {"two frames lost in the middle", {14, 15}, 60, true},
        {"the flagged last frame lost", {29}, 29 + kConceal + 30, false},
        {"the last two frames lost", {28, 29}, 28 + kConceal + 30, false},
    };
    for (int fps : {60, 30}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << fps << " frames a second");
            const uint64_t second = kMixRate / 10 + 30 * kVoiceFrame + pause;
            const std::vector<Arrival> arrivals = Speak({{kMixRate / 10, 30, c.lost}, {second, 30, {}}}, fps, 10, 5);
            Listener listener(fps);
            listener.Run(arrivals, second);
            EXPECT_FALSE(listener.client.IsHearing()) << "the first stretch is over";
            listener.Run(arrivals, arrivals.back().at + kMixRate);
            EXPECT_EQ(listener.speaker->played.size(), c.handed);
            const auto runs = listener.SoundingRuns();
            ASSERT_GE(runs.size(), 2u);
            // A run of 20 ms frames covers twice as many 10 ms windows, or one more where it
            // starts inside a window.
            EXPECT_GE(runs.back().second, 60u) << "the second stretch whole";
            EXPECT_LE(runs.back().second, 61u);
            if (c.unbroken) {
                EXPECT_EQ(runs.size(), 2u);
                EXPECT_GE(runs[0].second, 60u);
                EXPECT_LE(runs[0].second, 61u);
            }
        }
    }
}

// A sound card pulls periods of its own size, none, one or more between two game frames: a
// frame lost in steady speech, with the frames after it arriving on time, is filled in before
// the loudspeaker runs dry, whatever the two paces.
TEST(VoiceLoudspeaker, LostFramesAreFilledInBeforeASoundCardRunsDry) {
    struct Case {
        int fps;
        uint64_t period;  // mix samples a pull
    } cases[] = {{30, 1024}, {60, 1024}, {30, 480}, {60, 480}, {60, 2048}, {30, 1600}, {60, 800}};
    constexpr size_t kFrames = 500;  // 10 s
    std::set<size_t> steady, random;
    for (size_t i = 7; i + 7 < kFrames; i += 19) steady.insert(i);
    std::mt19937 draw(99);
    for (size_t i = 1; i + 1 < kFrames; ++i) {
        if (draw() % 100 < 3 && random.count(i - 1) == 0) random.insert(i);
    }
    const struct {
        const char* what;
        const std::set<size_t>& frames;
    } losses[] = {{"every 19th frame lost", steady}, {"3 in 100 lost at random, one at a time", random}};
    for (const Case& c : cases) {
        for (const auto& lost : losses) {
            SCOPED_TRACE(testing::Message() << c.fps << " frames a second, pulls of " << c.period << ", " << lost.what);
            const std::vector<Arrival> arrivals = Speak({{kMixRate / 10, kFrames, lost.frames}}, c.fps, 0, 3);
            Listener listener(c.fps);
            const size_t dry = listener.RunWithMixer(arrivals, arrivals.back().at + kMixRate, c.period, kMixRate / 2,
                                                     arrivals.back().at - kMixRate / 5);
            EXPECT_EQ(dry, 0u) << "pulls that found the loudspeaker short";
            EXPECT_EQ(listener.speaker->played.size(), kFrames) << "frames handed, the lost ones filled in";
            EXPECT_FALSE(listener.client.IsHearing());
        }
    }
}

}  // namespace

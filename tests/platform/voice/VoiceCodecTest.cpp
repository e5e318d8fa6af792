// Speech coding and the sound card's voice playback, on synthetic sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/voice/VoiceCodec.h"
#include "platform/voice/VoiceDevices.h"

namespace {

using namespace platform::voice;

std::vector<int16_t> Tone(double hz, size_t frames, double amplitude = 8000.0) {
    std::vector<int16_t> samples(frames * kFrameSamples);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kSampleRate));
    }
    return samples;
}

// Normalised correlation of a with b delayed by lag, over the stretch from..to of a.
double Correlation(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t lag, size_t from, size_t to) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = from; i < to && i + lag < b.size(); ++i) {
        ab += static_cast<double>(a[i]) * b[i + lag];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i + lag]) * b[i + lag];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

std::vector<int16_t> RoundTrip(const std::vector<int16_t>& input, VoiceEncoder& encoder, VoiceDecoder& decoder) {
    std::vector<int16_t> output(input.size());
    uint8_t packet[kCodedLimit];
    for (size_t at = 0; at < input.size(); at += kFrameSamples) {
        const size_t size = encoder.Encode(input.data() + at, packet, sizeof packet);
        EXPECT_GT(size, 0u);
        EXPECT_TRUE(decoder.Decode(packet, size, output.data() + at));
    }
    return output;
}

TEST(VoiceCodec, ToneSurvivesTheRoundTrip) {
    VoiceEncoder encoder;
    VoiceDecoder decoder;
    ASSERT_TRUE(encoder.IsValid() && decoder.IsValid());
    const std::vector<int16_t> input = Tone(440.0, 50);
    const std::vector<int16_t> output = RoundTrip(input, encoder, decoder);
    // After the first few frames (the coder settling), aligned within one period of the tone
    // around the coder's own delay.
    double best = 0;
    const size_t delay = static_cast<size_t>(encoder.GetDelay());
    for (size_t lag = delay - 40; lag <= delay + 40; ++lag) {
        best = std::max(best, Correlation(input, output, lag, 5 * kFrameSamples, input.size() - 5 * kFrameSamples));
    }
    EXPECT_GT(best, 0.9);
    EXPECT_LT(Correlation(input, output, delay + 18, 5 * kFrameSamples, input.size() - 5 * kFrameSamples), 0.0)
        << "half a period off, the tone is out of phase";
}

TEST(VoiceCodec, DamagedPacketsGiveAConcealedFrameNotAFault) {
    VoiceEncoder encoder;
    VoiceDecoder decoder;
    const std::vector<int16_t> input = Tone(300.0, 10);
    RoundTrip(input, encoder, decoder);
    uint8_t good[kCodedLimit];
    const size_t goodSize = encoder.Encode(input.data(), good, sizeof good);
    // Opus code 1: two frames of equal size in one packet (here the same frame twice), 40 ms.
    std::vector<uint8_t> twoFrames{static_cast<uint8_t>((good[0] & 0xFC) | 1)};
    twoFrames.insert(twoFrames.end(), good + 1, good + goodSize);
    twoFrames.insert(twoFrames.end(), good + 1, good + goodSize);
    const std::vector<uint8_t> garbage(50, 0xFF);
    struct Case {
        const char* name;
        const uint8_t* data;
        size_t size;
    } cases[] = {
        {"empty", good, 0},
        {"null", nullptr, 10},
        {"longer than the limit", good, kCodedLimit + 1},
        {"garbage", garbage.data(), garbage.size()},
        {"two frames", twoFrames.data(), twoFrames.size()},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> frame(kFrameSamples, 1234);
        EXPECT_FALSE(decoder.Decode(c.data, c.size, frame.data())) << c.name;
        EXPECT_FALSE(decoder.Recover(c.data, c.size, frame.data())) << c.name;
    }
    std::vector<int16_t> frame(kFrameSamples);
    EXPECT_TRUE(decoder.Decode(good, goodSize, frame.data()));
}

TEST(VoiceCodec, LostFrameIsRebuiltFromTheNextPacket) {
    VoiceEncoder encoder;
    VoiceDecoder heard, lost;
    const std::vector<int16_t> input = Tone(440.0, 30);
    std::vector<std::vector<uint8_t>> packets;
    for (size_t at = 0; at < input.size(); at += kFrameSamples) {
        uint8_t packet[kCodedLimit];
        packets.emplace_back(packet, packet + encoder.Encode(input.data() + at, packet, sizeof packet));
    }
    std::vector<int16_t> full(input.size()), patched(input.size());
    for (size_t i = 0; i < packets.size(); ++i) {
        heard.Decode(packets[i].data(), packets[i].size(), full.data() + i * kFrameSamples);
        if (i == 20) {
            lost.Recover(packets[i + 1].data(), packets[i + 1].size(), patched.data() + i * kFrameSamples);
        } else {
            lost.Decode(packets[i].data(), packets[i].size(), patched.data() + i * kFrameSamples);
        }
    }
    // The rebuilt frame sounds like the one that was lost.
    EXPECT_GT(Correlation(full, patched, 0, 20 * kFrameSamples, 21 * kFrameSamples), 0.8);
}

TEST(VoicePlayback, SoundCardStreamsTakeFramesPerTalker) {
    // The null driver of the test environment stands in for the sound card.
    VoiceDevices devices = OpenVoiceDevices();
    ASSERT_TRUE(devices.playback && devices.capture);
    EXPECT_EQ(devices.playback->FramesWanted(1), 0u) << "nothing before Start";
    ASSERT_TRUE(devices.playback->Start());
    const std::vector<int16_t> tone = Tone(440.0, 8);
    const size_t wanted = devices.playback->FramesWanted(7);
    ASSERT_GT(wanted, 0u);
    for (size_t i = 0; i < wanted; ++i) devices.playback->Play(7, tone.data() + i * kFrameSamples);
    EXPECT_EQ(devices.playback->FramesWanted(7), 0u) << "the stream is full until it plays";
    EXPECT_EQ(devices.playback->FramesWanted(8), wanted) << "each talker has a stream of its own";
    devices.playback->Play(7, tone.data());  // more than it takes: ignored
    devices.playback->Remove(7);
    EXPECT_EQ(devices.playback->FramesWanted(7), wanted) << "a removed talker starts afresh";
    devices.playback->Stop();
    EXPECT_EQ(devices.playback->FramesWanted(7), 0u);
}

TEST(VoicePlayback, LoopbackStreamsHoldWhatTheMixerHasNotPlayed) {
    // 48 kHz mix: three mixed samples to one of a voice frame.
    const std::unique_ptr<LoopbackVoicePlayback> playback = OpenLoopbackVoicePlayback(48000);
    std::vector<int16_t> mix(2 * 48000);
    EXPECT_FALSE(playback->Render(mix.data(), 480)) << "nothing before Start";
    ASSERT_TRUE(playback->Start());
    EXPECT_EQ(playback->SamplesQueued(7), 0u) << "a talker not heard yet";
    const std::vector<int16_t> tone = Tone(440.0, 8);
    const size_t wanted = playback->FramesWanted(7);
    ASSERT_GE(wanted, 2u);
    for (size_t i = 0; i < wanted; ++i) playback->Play(7, tone.data() + i * kFrameSamples);
    // What the mixer has played of the stream, to within the sample its resampler looks ahead.
    const size_t full = wanted * kFrameSamples;
    struct Step {
        size_t mixed;   // sample frames rendered before looking
        size_t queued;  // voice samples the stream then holds
        size_t wanted;  // frames it then takes
    } steps[] = {
        {0, full, 0},
        {480, full - 160, 0},                  // 10 ms into the first frame
        {960, full - 480, 1},                  // 30 ms: the first frame played
        {3 * (full - 480) + 240, 0, wanted},   // 10 ms past the end: run dry
        {4800, 0, wanted},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(playback->Render(mix.data(), step.mixed));
        const size_t queued = playback->SamplesQueued(7);
        EXPECT_LE(queued, step.queued + (step.queued > 0 ? 1 : 0)) << step.mixed;
        EXPECT_GE(queued, step.queued) << step.mixed;
        EXPECT_EQ(playback->FramesWanted(7), step.wanted) << step.mixed;
    }
    // A stream that ran dry plays again from what comes next.
    playback->Play(7, tone.data());
    EXPECT_EQ(playback->SamplesQueued(7), kFrameSamples);
    ASSERT_TRUE(playback->Render(mix.data(), 3 * kFrameSamples));
    double sum = 0;
    for (size_t i = 0; i < 3 * kFrameSamples; ++i) sum += static_cast<double>(mix[2 * i]) * mix[2 * i];
    EXPECT_GT(std::sqrt(sum / (3 * kFrameSamples)), 1000.0) << "the frame was mixed";
    playback->Stop();
    EXPECT_FALSE(playback->Render(mix.data(), 480));
}

}  // namespace

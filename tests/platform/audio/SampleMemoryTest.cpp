// A sample is decoded whole at its file's own rate: its length is bounded by the memory its
// samples take, not by a count of frames at one rate.
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioDevice.h"
#include "tests/platform/audio/TestWav.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

// Ten minutes of 16-bit stereo at every ordinary rate fit under the limit.
TEST(SampleMemory, TenMinutesAtEveryOrdinaryRateFit)
{
    for (std::size_t rate : {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000})
        EXPECT_LE(rate * 600 * 2 * sizeof(std::int16_t), CAudioDevice::kMaxSampleBytes) << rate;
}

// A sample is handed to the sound device as one buffer whose size is a signed 32-bit count of
// bytes: the longest sample the limit lets through fits it in every layout, and the longest
// effects at the highest ordinary rate are not refused before it.
TEST(SampleMemory, TheLongestSampleFitsOneSoundBuffer)
{
    for (std::size_t channels : {1, 2}) {
        const std::size_t frameBytes = channels * sizeof(std::int16_t);
        EXPECT_LE(CAudioDevice::kMaxSampleBytes / frameBytes * frameBytes, std::size_t(INT32_MAX)) << channels;
    }
    const struct {
        std::size_t rate, channels, seconds;
    } longest[] = {{192000, 2, 46 * 60 + 36}, {192000, 1, 93 * 60}, {44100, 2, 3 * 3600 + 22 * 60}};
    for (const auto& c : longest)
        EXPECT_LE(c.rate * c.seconds * c.channels * sizeof(std::int16_t), CAudioDevice::kMaxSampleBytes) << c.rate;
}

// The decoded bytes are counted in the layout the sample is kept in: a stereo file mixed to
// mono takes half. A file that fills the limit exactly is decoded; one frame more is not.
TEST(SampleMemory, DecodingStopsOneFramePastTheLimit)
{
    constexpr int kRate = 22050, kFrames = 20000;
    const std::vector<std::uint8_t> stereo = MakeSilentWav(kRate, 2, kFrames);
    struct Case {
        const char* what;
        int channels;  // 0: as the file, 1: mixed to mono
        std::size_t maxBytes;
        bool decoded;
    } cases[] = {
        {"stereo at the limit", 0, kFrames * 4, true},
        {"stereo a frame past the limit", 0, kFrames * 4 - 4, false},
        {"stereo a byte past the limit", 0, kFrames * 4 - 1, false},
        {"mono at the limit", 1, kFrames * 2, true},
        {"mono a frame past the limit", 1, kFrames * 2 - 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::int16_t> pcm;
        int rate = 0, channels = 0;
        EXPECT_EQ(CAudioDecoder::DecodeAll(stereo.data(), stereo.size(), c.channels, c.maxBytes, pcm, rate, channels),
                  c.decoded);
        if (!c.decoded)
            continue;
        EXPECT_EQ(pcm.size(), std::size_t(kFrames) * (c.channels ? 1 : 2));
        EXPECT_LE(pcm.capacity() * sizeof(std::int16_t), c.maxBytes + 4);
    }
}

// Long effects at high rates load whole, 2D and 3D, with every frame.
TEST(SampleMemory, LongEffectsAtHighRatesLoad)
{
    AudioDeviceOptions options;
    options.loopback = true;
    CAudioDevice device(options);
    ASSERT_TRUE(device.Init(48000, 8, 0));
    struct Case {
        const char* what;
        int rate, channels, seconds;
        unsigned mode;
    } cases[] = {
        {"six minutes at 96 kHz", 96000, 1, 6 * 60, kAudioHw2D},
        {"three minutes at 192 kHz", 192000, 1, 3 * 60, kAudioHw3D},
        {"a minute of stereo at 192 kHz", 192000, 2, 60, kAudioHw2D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t frames = std::int64_t(c.rate) * c.seconds;
        AudioSample* sample = nullptr;
        {
            const std::vector<std::uint8_t> wav = MakeSilentWav(c.rate, c.channels, frames);
            sample = device.SampleLoad(kAudioFree, wav.data(), wav.size(), c.mode);
        }
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(std::int64_t(device.SampleGetLength(sample)), frames);
        device.SampleFree(sample);
    }
}

}  // namespace

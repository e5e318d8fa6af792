// Sound decoding: streams whose layout or rate changes on the way, a frame that fails to
// decode in the middle, and a header that claims a huge block.
#include "platform/audio/AudioDecoder.h"
#include "tests/platform/audio/TestWav.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kFrameSamples = 1152;

struct Mp3Part {
    int rate;     // 44100, 48000 or 32000
    bool stereo;
    int frames;
    bool broken;  // side information that no decoder takes
};

// MPEG-1 Layer III frames at 128 kbit/s: silent ones (all side information zero), or broken
// ones whose first granule claims more than 288 value pairs.
std::vector<std::uint8_t> MakeMp3(const std::vector<Mp3Part>& parts)
{
    std::vector<std::uint8_t> mp3;
    for (const Mp3Part& part : parts) {
        const std::uint8_t rateBits = part.rate == 48000 ? 1 : part.rate == 32000 ? 2 : 0;
        for (int i = 0; i < part.frames; ++i) {
            std::vector<std::uint8_t> frame(144 * 128000 / part.rate, 0);
            frame[0] = 0xFF;
            frame[1] = 0xFB;
            frame[2] = static_cast<std::uint8_t>(0x90 | rateBits << 2);
            frame[3] = part.stereo ? 0x00 : 0xC0;
            if (part.broken && part.stereo) {
                frame[8] = 0xFF;  // big_values: side information bits 32 to 40
                frame[9] = 0x80;
            } else if (part.broken) {
                frame[7] = 0x03;  // big_values: side information bits 30 to 38
                frame[8] = 0xFE;
            }
            mp3.insert(mp3.end(), frame.begin(), frame.end());
        }
    }
    return mp3;
}

struct Decoded {
    bool ok = false;
    std::vector<std::int16_t> pcm;
    int rate = 0;
    int channels = 0;
    std::int64_t Frames() const { return channels ? std::int64_t(pcm.size()) / channels : 0; }
};

Decoded DecodeAll(const std::vector<std::uint8_t>& file, int channels = 0)
{
    Decoded d;
    d.ok = CAudioDecoder::DecodeAll(file.data(), file.size(), channels, 1 << 24, d.pcm, d.rate,
                                    d.channels);
    return d;
}

// Frames a streaming read gives, in small reads until the end.
std::int64_t StreamedFrames(const std::vector<std::uint8_t>& file)
{
    CAudioDecoder decoder(file.data(), file.size(), 0);
    std::vector<std::int16_t> buffer(2 * 1000);
    std::int64_t total = 0;
    while (int got = decoder.Read(buffer.data(), 1000))
        total += got;
    return total;
}

}  // namespace

// Each frame is converted from its own layout and rate into the stream's.
TEST(AudioDecoder, LayoutAndRateMayChangeMidStream)
{
    const std::vector<Mp3Part> parts = {
        {44100, true, 10, false}, {44100, false, 10, false}, {48000, true, 10, false}};
    const std::vector<std::uint8_t> mp3 = MakeMp3(parts);
    const Decoded d = DecodeAll(mp3);
    ASSERT_TRUE(d.ok);
    ASSERT_TRUE(d.rate == 44100 || d.rate == 48000) << d.rate;
    EXPECT_EQ(d.channels, 2);
    std::int64_t expected = 0;
    for (const Mp3Part& part : parts)
        expected += std::int64_t(part.frames) * kFrameSamples * d.rate / part.rate;
    EXPECT_NEAR(double(d.Frames()), double(expected), 2.0 * kFrameSamples);
    EXPECT_EQ(StreamedFrames(mp3), d.Frames());
    const Decoded mono = DecodeAll(mp3, 1);
    ASSERT_TRUE(mono.ok);
    EXPECT_EQ(mono.channels, 1);
    EXPECT_EQ(mono.Frames(), d.Frames());
}

// A frame that fails to decode is skipped by whole decodes as by streaming reads, and what
// follows it is kept.
TEST(AudioDecoder, AFrameThatFailsDoesNotEndTheSound)
{
    for (bool stereo : {true, false}) {
        const std::vector<std::uint8_t> mp3 = MakeMp3(
            {{44100, stereo, 10, false}, {44100, stereo, 1, true}, {44100, stereo, 10, false}});
        const Decoded d = DecodeAll(mp3);
        ASSERT_TRUE(d.ok) << stereo;
        EXPECT_GE(d.Frames(), 19 * kFrameSamples) << stereo;
        EXPECT_EQ(StreamedFrames(mp3), d.Frames()) << stereo;
    }
}

// Every rate sound files are made at opens, up to 768 kHz, whole and streamed; a rate above
// it is refused.
TEST(AudioDecoder, EveryRateUpTo768kHzDecodes)
{
    const struct {
        int rate;
        bool ok;
    } cases[] = {{192000, true}, {384000, true}, {384001, true}, {705600, true},
                 {768000, true}, {768001, false}, {2147483647, false}};
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> wav = MakeToneWav(c.rate, 2, 4800);
        const Decoded d = DecodeAll(wav);
        EXPECT_EQ(d.ok, c.ok) << c.rate;
        if (!c.ok)
            continue;
        EXPECT_EQ(d.rate, c.rate);
        EXPECT_EQ(d.channels, 2);
        EXPECT_EQ(d.Frames(), 4800) << c.rate;
        EXPECT_EQ(StreamedFrames(wav), 4800) << c.rate;
    }
}

// A 34-byte WAV whose LIST chunk claims 2 GB is refused without the libraries taking that
// much memory.
TEST(AudioDecoder, AHugeChunkClaimIsRefusedWithoutTakingTheMemory)
{
    const std::vector<std::uint8_t> wav = {
        'R', 'I', 'F', 'F', 26,   0,    0,    0,    'W', 'A', 'V', 'E', 'L', 'I', 'S', 'T', 0xF0,
        0xFF, 0xFF, 0x7F, 'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 0x00, 0xFF, 0xFF, 0x7F, 'a', 'b'};
    ASSERT_EQ(wav.size(), 34u);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_FALSE(DecodeAll(wav).ok);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024) << "kilobytes of peak memory taken";
}

// The opening movie's sound track when its layout changes on the way: an MPEG program stream
// whose first sound frames are stereo and whose later ones are mono.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/video/MovieDecoder.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFrameSamples = 1152;

// A silent MPEG-1 Layer II frame at 128 kbit/s, 44.1 kHz (every allocation zero).
std::vector<uint8_t> SilentFrame(bool stereo) {
    std::vector<uint8_t> frame(144 * 128000 / kRate, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFD;  // MPEG-1, Layer II, no CRC
    frame[2] = 0x80;  // 128 kbit/s, 44.1 kHz
    frame[3] = stereo ? 0x00 : 0xC0;
    return frame;
}

// Each frame in a pack of its own, as a sound PES packet without time stamps.
std::vector<uint8_t> ProgramStream(const std::vector<bool>& stereoFrames) {
    std::vector<uint8_t> ps;
    for (bool stereo : stereoFrames) {
        const uint8_t pack[] = {0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x00, 0x03};
        ps.insert(ps.end(), pack, pack + sizeof pack);
        const std::vector<uint8_t> frame = SilentFrame(stereo);
        const size_t length = frame.size() + 1;
        const uint8_t pes[] = {0x00, 0x00, 0x01, 0xC0, uint8_t(length >> 8), uint8_t(length), 0x0F};
        ps.insert(ps.end(), pes, pes + sizeof pes);
        ps.insert(ps.end(), frame.begin(), frame.end());
    }
    const uint8_t end[] = {0x00, 0x00, 0x01, 0xB9};
    ps.insert(ps.end(), end, end + sizeof end);
    return ps;
}

}  // namespace

// Every frame is converted from its own layout into the track's: the mono frames are neither
// read as stereo nor dropped.
TEST(MovieSoundMend, FramesThatTurnMonoAreConvertedFromTheirOwnLayout) {
    const struct Case {
        const char* name;
        std::vector<bool> frames;
        int channels;
    } cases[] = {
        {"stereo, then mono", {true, true, true, true, true, true, false, false, false, false, false, false}, 2},
        {"mono, then stereo", {false, false, false, false, false, false, true, true, true, true, true, true}, 1},
        {"alternating", {true, false, true, false, true, false, true, false, true, false, true, false}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> stream = ProgramStream(c.frames);
        std::vector<int16_t> pcm;
        int rate = 0, channels = 0;
        ASSERT_TRUE(CMovieDecoder::DecodeSound(stream.data(), stream.size(), 60, pcm, rate, channels));
        EXPECT_EQ(rate, kRate);
        ASSERT_EQ(channels, c.channels);
        const double frames = double(pcm.size()) / channels;
        EXPECT_NEAR(frames, double(c.frames.size() * kFrameSamples), 2.0 * kFrameSamples);
        for (int16_t s : pcm) ASSERT_LE(std::abs(int(s)), 1) << "the frames are silent";
    }
}

// Movies of any picture size an MPEG header gives open and decode at their own size: the
// player stretches them to the screen.
#include "platform/video/MovieDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioEncoder.h"
#include "tests/platform/video/ToolMovie.h"

namespace {

TEST(MovieSize, WideMoviesOpenAtTheirOwnSize) {
    struct Case {
        int width, height;
        const char* codec;
    } cases[] = {{2064, 1160, "mpeg1video"}, {2560, 1440, "mpeg1video"}, {4080, 2160, "mpeg1video"},
                 {4094, 4094, "mpeg1video"},  // the largest MPEG-1 picture
                 {4160, 2340, "mpeg2video"}};
    if (!HasFfmpegTool()) GTEST_SKIP() << "ffmpeg tool not installed";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const std::string image = BlueMovie(c.width, c.height, c.codec);
        ASSERT_FALSE(image.empty());
        CMovieDecoder decoder(reinterpret_cast<const uint8_t*>(image.data()), image.size());
        ASSERT_TRUE(decoder.IsOpen());
        EXPECT_EQ(decoder.GetWidth(), c.width);
        EXPECT_EQ(decoder.GetHeight(), c.height);
        MovieFrame frame;
        ASSERT_TRUE(decoder.ReadFrame(frame));
        ASSERT_EQ(frame.pixels.size(), size_t(c.width) * size_t(c.height));
        const uint32_t last = frame.pixels.back();
        EXPECT_GT(last & 0xFF, 0xA0u) << std::hex << last;  // blue
        EXPECT_LT(last >> 16 & 0xFF, 0x60u) << std::hex << last;
    }
}

// Sounds and movies are decoded by the same libraries, whose limit on one block holds for the
// whole process: a sound decoded between two openings of a movie leaves the pictures it needs.
TEST(MovieSize, LargeMoviesOpenAgainAfterASoundWasDecoded) {
    struct Case {
        int width, height;
    } cases[] = {{2048, 2048}, {4080, 2160}};
    if (!HasFfmpegTool()) GTEST_SKIP() << "ffmpeg tool not installed";
    const std::string wav = EncodeWav(std::vector<int16_t>(22050, 100), 22050, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const std::string image = BlueMovie(c.width, c.height);
        ASSERT_FALSE(image.empty());
        for (const char* when : {"before the sound", "after the sound"}) {
            SCOPED_TRACE(when);
            CMovieDecoder decoder(reinterpret_cast<const uint8_t*>(image.data()), image.size());
            ASSERT_TRUE(decoder.IsOpen());
            MovieFrame frame;
            ASSERT_TRUE(decoder.ReadFrame(frame));
            EXPECT_EQ(frame.pixels.size(), size_t(c.width) * size_t(c.height));
            std::vector<int16_t> pcm;
            int rate = 0, channels = 0;
            ASSERT_TRUE(CAudioDecoder::DecodeAll(reinterpret_cast<const uint8_t*>(wav.data()), wav.size(), 0,
                                                 size_t(1) << 20, pcm, rate, channels));
            EXPECT_EQ(pcm.size(), 22050u);
        }
    }
}

}  // namespace

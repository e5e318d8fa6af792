// Movies of any picture size an MPEG header gives open and decode at their own size: the
// player stretches them to the screen.
#include "platform/video/MovieDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioEncoder.h"
#include "tests/platform/video/LongMovie.h"
#include "tests/platform/video/ToolMovie.h"

namespace {

// The movie opens at width x height and its first picture is blue from its first pixel (to its
// last, when the stream codes the whole picture).
void ExpectBlueMovieOfSize(const std::string& image, int width, int height, bool codedWhole = true) {
    CMovieDecoder decoder(reinterpret_cast<const uint8_t*>(image.data()), image.size());
    ASSERT_TRUE(decoder.IsOpen());
    EXPECT_EQ(decoder.GetWidth(), width);
    EXPECT_EQ(decoder.GetHeight(), height);
    MovieFrame frame;
    ASSERT_TRUE(decoder.ReadFrame(frame));
    ASSERT_EQ(frame.pixels.size(), size_t(width) * size_t(height));
    for (const uint32_t pixel : {frame.pixels.front(), codedWhole ? frame.pixels.back() : frame.pixels.front()}) {
        EXPECT_GT(pixel & 0xFF, 0xA0u) << std::hex << pixel;  // blue
        EXPECT_LT(pixel >> 16 & 0xFF, 0x60u) << std::hex << pixel;
    }
}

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
        ExpectBlueMovieOfSize(image, c.width, c.height);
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

// MPEG-2 pictures up to the largest taken (8192 x 4320 pixels, in any shape) open and decode;
// a header that declares more is refused before anything is taken for the picture. The
// declared sizes are written over the headers of a real 5760 x 3240 stream.
TEST(MovieSize, MpegTwoPicturesUpToTheLargestOpenAndLargerDeclaredSizesAreRefused) {
    if (!HasFfmpegTool()) GTEST_SKIP() << "ffmpeg tool not installed";
    const auto oneBluePicture = [](int width, int height) {
        return ToolMovie("-f lavfi -i color=c=0x2020E0:s=" + std::to_string(width) + "x" + std::to_string(height) +
                         ":r=25 -frames:v 1 -c:v mpeg2video");
    };
    const std::string wide = oneBluePicture(5760, 3240);
    ASSERT_FALSE(wide.empty());
    struct Case {
        const char* what;
        std::string movie;
        int width, height;
        bool opens;
    } cases[] = {
        {"5760x3240", wide, 5760, 3240, true},
        {"7680x4320", oneBluePicture(7680, 4320), 7680, 4320, true},
        {"declared 8176x4320, just inside", wide, 8176, 4320, true},
        {"declared 8176x4336, past the pixels", wide, 8176, 4336, false},
        {"8194x4318, wider than the largest", oneBluePicture(8194, 4318), 8194, 4318, true},
        {"declared 1080x8200, taller than the largest", wide, 1080, 8200, true},
        {"16382x2160, the widest, just inside the pixels", oneBluePicture(16382, 2160), 16382, 2160, true},
        {"declared 16382x2162, past the pixels", wide, 16382, 2162, false},
        {"declared 16383x16383, MPEG-2's largest", wide, 16383, 16383, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.movie.empty());
        const bool rewritten = c.movie == wide && (c.width != 5760 || c.height != 3240);
        if (rewritten) DeclarePictureSize(c.movie, c.width, c.height);
        if (c.opens) {
            ExpectBlueMovieOfSize(c.movie, c.width, c.height, !rewritten);
        } else {
            EXPECT_FALSE(CMovieDecoder(reinterpret_cast<const uint8_t*>(c.movie.data()), c.movie.size()).IsOpen());
        }
    }
}

}  // namespace

// The movie decoder's pictures come out at the movie's size, whatever size each decoded
// picture has (a stream may change it mid-way), and nothing is written past the caller's
// frame: the scaler writes whole blocks of pixels past rows whose width is not a multiple
// of 16.
#include "platform/video/MovieDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/video/MovieEncoder.h"

namespace {

constexpr uint32_t kRed = 0xFFE02020, kBlue = 0xFF2020E0;

std::string SolidClip(int width, int height, uint32_t colour, int frames) {
    MovieSpec spec;
    spec.width = width;
    spec.height = height;
    spec.framesPerSecond = 25;
    spec.frameCount = frames;
    spec.paint = [=](int, uint32_t* pixels) { std::fill(pixels, pixels + width * height, colour); };
    std::string image;
    EXPECT_TRUE(EncodeMovie(spec, image));
    return image;
}

bool Near(uint32_t actual, uint32_t expected) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 24) return false;
    return (actual >> 24) == 0xFF;
}

TEST(MoviePictures, AStreamWhosePictureSizeChangesMidwayKeepsTheMoviesSize) {
    // Two program streams one after the other: the second's sequence header changes the size.
    const std::string image = SolidClip(200, 120, kRed, 8) + SolidClip(328, 200, kBlue, 8);
    CMovieDecoder decoder(reinterpret_cast<const uint8_t*>(image.data()), image.size());
    ASSERT_TRUE(decoder.IsOpen());
    ASSERT_EQ(decoder.GetWidth(), 200);
    ASSERT_EQ(decoder.GetHeight(), 120);
    constexpr size_t kPixels = 200 * 120, kGuard = 64;
    constexpr uint32_t kMark = 0x5A5A5A5A;
    MovieFrame frame;
    int reds = 0, blues = 0;
    int64_t lastMs = -1;
    for (;;) {
        // The frame's buffer is reused: room left past its end, marked, shows a write beyond it.
        frame.pixels.assign(kPixels + kGuard, kMark);
        frame.pixels.resize(kPixels);
        const uint32_t* buffer = frame.pixels.data();
        if (!decoder.ReadFrame(frame)) break;
        SCOPED_TRACE(reds + blues);
        ASSERT_EQ(frame.width, 200);
        ASSERT_EQ(frame.height, 120);
        ASSERT_EQ(frame.pixels.size(), kPixels);
        ASSERT_EQ(frame.pixels.data(), buffer);
        size_t touched = 0;
        for (size_t i = kPixels; i < kPixels + kGuard; ++i) touched += buffer[i] != kMark ? 1 : 0;
        EXPECT_EQ(touched, 0u) << "pixels written past the frame's end";
        // The first size's pictures, then the second's (the decoder may drop the last picture it
        // holds back when the size changes).
        const uint32_t colour = blues > 0 || !Near(frame.pixels[0], kRed) ? kBlue : kRed;
        for (size_t at : {size_t(0), kPixels / 2 + 100, kPixels - 1})
            EXPECT_TRUE(Near(frame.pixels[at], colour)) << std::hex << frame.pixels[at] << " at " << std::dec << at;
        (colour == kRed ? reds : blues) += 1;
        EXPECT_GT(frame.timeMs, lastMs);
        lastMs = frame.timeMs;
    }
    EXPECT_GE(reds, 7);
    EXPECT_EQ(blues, 8) << "the pictures of the second size are shown too";
}

}  // namespace

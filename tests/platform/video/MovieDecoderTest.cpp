#include "platform/video/MovieDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/AudioEncoder.h"
#include "tests/platform/video/MovieClip.h"

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Each colour channel within the tolerance of a lossy codec.
bool Near(uint32_t actual, uint32_t expected, int tolerance = 24) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

struct Decoded {
    std::vector<MovieFrame> frames;
};

Decoded DecodeAll(const std::string& image) {
    Decoded out;
    CMovieDecoder decoder(Bytes(image), image.size());
    MovieFrame frame;
    while (decoder.ReadFrame(frame)) out.frames.push_back(frame);
    return out;
}

TEST(MovieDecoder, GivesEveryPictureOfTheClipInOrder) {
    const std::string image = ClipImage();
    ASSERT_FALSE(image.empty());
    CMovieDecoder decoder(Bytes(image), image.size());
    ASSERT_TRUE(decoder.IsOpen());
    EXPECT_EQ(decoder.GetWidth(), kClipWidth);
    EXPECT_EQ(decoder.GetHeight(), kClipHeight);

    const Decoded all = DecodeAll(image);
    ASSERT_EQ(all.frames.size(), size_t(kClipFrames));
    for (size_t i = 0; i < all.frames.size(); ++i) {
        SCOPED_TRACE(i);
        const MovieFrame& f = all.frames[i];
        ASSERT_EQ(f.width, kClipWidth);
        ASSERT_EQ(f.pixels.size(), size_t(kClipWidth * kClipHeight));
        EXPECT_EQ(f.timeMs, int64_t(i) * 1000 / kClipFps);
        const uint32_t ground = i < kClipFrames / 2 ? kClipRed : kClipBlue;
        EXPECT_TRUE(Near(f.pixels[2 * kClipWidth + 2], ground)) << std::hex << f.pixels[2 * kClipWidth + 2];
        // The square's middle row moves right by four pixels a picture.
        const int squareX = 16 + int(i) * 4;
        EXPECT_TRUE(Near(f.pixels[32 * kClipWidth + squareX], 0xFFFFFFFF));
        EXPECT_EQ(f.pixels[32 * kClipWidth + squareX] >> 24, 0xFFu);
    }
}

TEST(MovieDecoder, SoundTrackDecodesToTheClipsLength) {
    const std::string image = ClipImage();
    std::vector<int16_t> pcm;
    int rate = 0, channels = 0;
    ASSERT_TRUE(CMovieDecoder::DecodeSound(Bytes(image), image.size(), 60, pcm, rate, channels));
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    const double seconds = double(pcm.size()) / channels / rate;
    EXPECT_NEAR(seconds, double(kClipFrames) / kClipFps, 0.08);
    int16_t loudest = 0;
    for (int16_t s : pcm) loudest = std::max<int16_t>(loudest, int16_t(std::abs(s)));
    EXPECT_GT(loudest, 4000);

    // Longer than allowed, or no sound at all.
    EXPECT_FALSE(CMovieDecoder::DecodeSound(Bytes(image), image.size(), 0, pcm, rate, channels));
    EXPECT_TRUE(pcm.empty());
    const std::string silent = ClipImage(false);
    EXPECT_FALSE(CMovieDecoder::DecodeSound(Bytes(silent), silent.size(), 60, pcm, rate, channels));
    EXPECT_EQ(DecodeAll(silent).frames.size(), size_t(kClipFrames));
}

// Movie files are outside input: what is not a movie of the accepted kinds does not open,
// and a damaged movie gives at most its intact pictures.
TEST(MovieDecoder, DamagedOrForeignFilesFailCleanly) {
    const std::string image = ClipImage();
    std::string wav = EncodeWav(std::vector<int16_t>(2000, 100), 22050, 1);
    struct Case {
        const char* name;
        std::string bytes;
    } refused[] = {
        {"empty", ""},
        {"garbage", std::string(5000, '\x5A')},
        {"header only", image.substr(0, 40)},
        {"wav sound", wav},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        CMovieDecoder decoder(Bytes(c.bytes), c.bytes.size());
        EXPECT_FALSE(decoder.IsOpen());
        MovieFrame frame;
        EXPECT_FALSE(decoder.ReadFrame(frame));
        EXPECT_EQ(decoder.GetWidth(), 0);
    }

    // Cut after its first packets.
    const size_t intact = DecodeAll(image.substr(0, 600)).frames.size();
    EXPECT_LT(intact, size_t(kClipFrames));
    std::string scrambled = image;
    for (size_t i = 200; i < scrambled.size(); i += 97) scrambled[i] = char(scrambled[i] ^ 0xA5);
    const Decoded damaged = DecodeAll(scrambled);
    EXPECT_LE(damaged.frames.size(), size_t(kClipFrames) + 2);
    for (const MovieFrame& f : damaged.frames) EXPECT_EQ(f.pixels.size(), size_t(f.width) * f.height);
}

TEST(MovieEncoder, RefusesUnusableSpecs) {
    std::string out;
    MovieSpec odd = ClipSpec(false);
    odd.width = 95;
    MovieSpec none = ClipSpec(false);
    none.frameCount = 0;
    MovieSpec painter = ClipSpec(false);
    painter.paint = nullptr;
    for (const MovieSpec& spec : {odd, none, painter}) {
        EXPECT_FALSE(EncodeMovie(spec, out));
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace

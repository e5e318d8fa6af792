#include "platform/video/MovieDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioEncoder.h"
#include "platform/video/MovieEncoder.h"
#include "tests/platform/video/LongMovie.h"
#include "tests/platform/video/MovieClip.h"
#include "tests/support/TempFolder.h"

#include <sys/stat.h>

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

// The movie's sound track decoded whole, as a movie's sound stream decodes it; false (pcm
// empty) when there is none or it is longer than maxSeconds.
bool DecodeSound(const uint8_t* data, size_t size, int maxSeconds, std::vector<int16_t>& pcm, int& rate,
                 int& channels) {
    CAudioDecoder sound(data, size, 0, CAudioDecoder::Source::MovieFile);
    const size_t maxBytes = size_t(maxSeconds) * size_t(sound.GetRate()) * size_t(sound.GetChannels()) * sizeof(int16_t);
    return sound.DecodeAll(maxBytes, pcm, rate, channels);
}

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
    ASSERT_TRUE(DecodeSound(Bytes(image), image.size(), 60, pcm, rate, channels));
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    const double seconds = double(pcm.size()) / channels / rate;
    EXPECT_NEAR(seconds, double(kClipFrames) / kClipFps, 0.08);
    int16_t loudest = 0;
    for (int16_t s : pcm) loudest = std::max<int16_t>(loudest, int16_t(std::abs(s)));
    EXPECT_GT(loudest, 4000);

    // Longer than allowed, or no sound at all.
    EXPECT_FALSE(DecodeSound(Bytes(image), image.size(), 0, pcm, rate, channels));
    EXPECT_TRUE(pcm.empty());
    const std::string silent = ClipImage(false);
    EXPECT_FALSE(DecodeSound(Bytes(silent), silent.size(), 60, pcm, rate, channels));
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

// The sound track when its layout changes on the way: an MPEG program stream whose first
// sound frames are stereo and whose later ones are mono.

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

// Every frame is converted from its own layout into the track's: the mono frames are neither
// read as stereo nor dropped.
TEST(MovieSoundTrack, FramesThatTurnMonoAreConvertedFromTheirOwnLayout) {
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
        ASSERT_TRUE(DecodeSound(stream.data(), stream.size(), 60, pcm, rate, channels));
        EXPECT_EQ(rate, kRate);
        ASSERT_EQ(channels, c.channels);
        const double frames = double(pcm.size()) / channels;
        EXPECT_NEAR(frames, double(c.frames.size() * kFrameSamples), 2.0 * kFrameSamples);
        for (int16_t s : pcm) ASSERT_LE(std::abs(int(s)), 1) << "the frames are silent";
    }
}

// The pictures come out at the movie's size, whatever size each decoded picture has (a
// stream may change it mid-way), and nothing is written past the caller's frame: the scaler
// writes whole blocks of pixels past rows whose width is not a multiple of 16.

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

bool NearAndOpaque(uint32_t actual, uint32_t expected) { return Near(actual, expected) && (actual >> 24) == 0xFF; }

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
        const uint32_t colour = blues > 0 || !NearAndOpaque(frame.pixels[0], kRed) ? kBlue : kRed;
        for (size_t at : {size_t(0), kPixels / 2 + 100, kPixels - 1})
            EXPECT_TRUE(NearAndOpaque(frame.pixels[at], colour)) << std::hex << frame.pixels[at] << " at " << std::dec << at;
        (colour == kRed ? reds : blues) += 1;
        EXPECT_GT(frame.timeMs, lastMs);
        lastMs = frame.timeMs;
    }
    EXPECT_GE(reds, 7);
    EXPECT_EQ(blues, 8) << "the pictures of the second size are shown too";
}

// A movie is read from its file as it is decoded, never whole: a file of any length gives its
// pictures and its sound to its end, those after the long middle too (the clip twice, zeros
// between).
TEST(MovieFile, PicturesAndSoundPlayToTheEndOfAFileOfAnyLength) {
    const std::string clip = ClipImage();
    ASSERT_FALSE(clip.empty());
    CTempFolder folder;
    const std::filesystem::path path = folder.Path() / "Opening.mpg";
    struct Case {
        const char* what;
        uint64_t size;
    } cases[] = {
        {"nothing between", 2 * clip.size()},
        {"a byte past 512 MiB", (uint64_t(512) << 20) + 1},
        {"572 MB, a five-minute 1080p movie's length", 572'000'000},
    };
    std::vector<int16_t> clipSound;
    int rate = 0, channels = 0;
    ASSERT_TRUE(DecodeSound(Bytes(clip), clip.size(), 60, clipSound, rate, channels));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteLongMovie(path, clip, clip, c.size));
        ASSERT_EQ(std::filesystem::file_size(path), c.size);
        CMovieDecoder decoder(path);
        ASSERT_TRUE(decoder.IsOpen());
        EXPECT_EQ(decoder.GetWidth(), kClipWidth);
        MovieFrame frame;
        std::vector<uint32_t> grounds;
        while (decoder.ReadFrame(frame)) grounds.push_back(frame.pixels[2 * kClipWidth + 2]);
        // The decoder may drop the picture it holds back where the second clip starts.
        EXPECT_GE(grounds.size(), size_t(2 * kClipFrames - 1));
        EXPECT_LE(grounds.size(), size_t(2 * kClipFrames));
        ASSERT_FALSE(grounds.empty());
        const auto firstBlue = std::find_if(grounds.begin(), grounds.end(), [](uint32_t p) { return Near(p, kClipBlue); });
        EXPECT_TRUE(std::any_of(firstBlue, grounds.end(), [](uint32_t p) { return Near(p, kClipRed); }))
            << "the second clip's red pictures";
        EXPECT_TRUE(Near(grounds.back(), kClipBlue)) << std::hex << grounds.back();

        CAudioDecoder sound(path, 0, CAudioDecoder::Source::MovieFile);
        ASSERT_TRUE(sound.IsOpen());
        while (sound.Read(nullptr, 4096) > 0) {
        }
        EXPECT_NEAR(double(sound.GetPosition()), 2.0 * double(clipSound.size()) / channels, 0.05 * rate);
    }
}

// Only regular files are read: a missing file, a folder or a pipe (which is never waited on)
// opens nothing.
TEST(MovieFile, WhatIsNoRegularFileDoesNotOpen) {
    CTempFolder folder;
    ASSERT_EQ(::mkfifo((folder.Path() / "pipe.mpg").c_str(), 0600), 0);
    std::filesystem::create_directories(folder.Path() / "folder.mpg");
    for (const char* name : {"missing.mpg", "pipe.mpg", "folder.mpg"}) {
        SCOPED_TRACE(name);
        CMovieDecoder decoder(folder.Path() / name);
        EXPECT_FALSE(decoder.IsOpen());
        CAudioDecoder sound(folder.Path() / name, 0, CAudioDecoder::Source::MovieFile);
        EXPECT_TRUE(sound.IsFileMissing());
    }
}

}  // namespace

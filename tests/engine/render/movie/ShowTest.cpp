// The movie player on real OpenGL (SDL_VIDEODRIVER=offscreen in the test run), on a fake clock.
#include "engine/render/Show.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/SoundMgr.h"
#include "engine/core/Y3DSoundContext.h"
#include "platform/audio/AudioDevice.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/PixelProbe.h"
#include "platform/time/FakeClock.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/platform/audio/NullAudioDriver.h"
#include "tests/platform/video/LongMovie.h"
#include "tests/platform/video/MovieClip.h"
#include "tests/platform/video/ToolMovie.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr uint32_t kFrameMs = 1000 / kClipFps;

class ShowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!f.window->Get()) GTEST_SKIP() << "no OpenGL window";
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.fullScreen = 0;
        ASSERT_TRUE(f.Initialize(desc));
        platform::SetProgramFolder(folder.Path());
        platform::SetClock(&clock);
        folder.Write("Data/Movie/Opening.mpg", ClipImage());
        folder.Write("Data/Movie/Broken.mpg", ClipImage().substr(0, 40));
        folder.Write("Data/Movie/Noise.mpg", std::string(20000, '\x33'));
    }
    void TearDown() override {
        platform::SetClock(nullptr);
        platform::SetProgramFolder({});
    }

    uint32_t Pixel(uint32_t x, uint32_t y) { return gfx::ReadBackBufferPixel(*f.context->GetDevice(), x, y); }

    // The picture on screen after the clock has moved on by ms.
    void ShowAfter(CShow& show, uint32_t ms) {
        clock.Advance(ms);
        show.DrawOverlay();
    }

    ContextFixture f{false};
    CTempFolder folder;
    platform::FakeClock clock{5000};
};

bool Near(uint32_t actual, uint32_t expected, int tolerance = 32) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

TEST_F(ShowTest, StopBeforePlayAndFilesThatAreNoMovieFail) {
    CShow show(f.context.get());
    EXPECT_FALSE(show.Play("Data\\Movie\\Opening.mpg", nullptr)) << "Play before Create";
    ASSERT_TRUE(show.Create());
    EXPECT_FALSE(show.Stop());
    for (const char* path : {"Data\\Movie\\Missing.mpg", "Data\\Movie\\Broken.mpg", "Data\\Movie\\Noise.mpg", "",
                             "..\\Opening.mpg"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(show.Play(path, nullptr));
        EXPECT_EQ(f.context->GetScreenOverlay(), nullptr) << "nothing is shown";
        EXPECT_FALSE(show.Stop());
    }
    EXPECT_FALSE(show.Play(nullptr, nullptr));
}

// Pictures follow the clock: one every 40 ms, the last staying after the end.
TEST_F(ShowTest, PicturesFollowTheClockAndTheLastOneStays) {
    CShow show(f.context.get());
    ASSERT_TRUE(show.Create());
    ASSERT_TRUE(show.Play("Data\\Movie\\Opening.mpg", nullptr));
    EXPECT_EQ(f.context->GetScreenOverlay(), &show);
    EXPECT_TRUE(show.IsPlaying());
    EXPECT_FALSE(show.HasSound()) << "no sound manager: silent";
    show.DrawOverlay();
    EXPECT_EQ(show.GetFrameNumber(), 1);
    ShowAfter(show, kFrameMs - 1);
    EXPECT_EQ(show.GetFrameNumber(), 1);
    ShowAfter(show, 1);
    EXPECT_EQ(show.GetFrameNumber(), 2);
    ShowAfter(show, 3 * kFrameMs);
    EXPECT_EQ(show.GetFrameNumber(), 5) << "late pictures are skipped over";
    ShowAfter(show, 10000);
    EXPECT_EQ(show.GetFrameNumber(), kClipFrames);
    EXPECT_TRUE(show.Stop());
}

// The picture covers the render context's screen at (0, 0), whatever the movie's size.
TEST_F(ShowTest, PictureCoversTheScreen) {
    CShow show(f.context.get());
    ASSERT_TRUE(show.Create());
    ASSERT_TRUE(show.Play("Data\\Movie\\Opening.mpg", nullptr));
    f.context->SetClearColor(0xFF00FF00);
    f.context->ClearScreen();
    show.DrawOverlay();
    const uint32_t w = f.context->GetWidth(), h = f.context->GetHeight();
    for (auto [x, y] : {std::pair{1u, 1u}, {w - 2, 1u}, {1u, h - 2}, {w - 2, h - 2}})
        EXPECT_TRUE(Near(Pixel(x, y), kClipRed & 0xFFFFFF)) << x << "," << y << " " << std::hex << Pixel(x, y);
    // The square of the first picture: movie pixels 8..23 x 24..39, stretched.
    EXPECT_TRUE(Near(Pixel(16 * w / kClipWidth, 32 * h / kClipHeight), 0xFFFFFF));
    ShowAfter(show, (kClipFrames - 1) * kFrameMs);
    EXPECT_TRUE(Near(Pixel(1, 1), kClipBlue & 0xFFFFFF)) << std::hex << Pixel(1, 1);
}

// A movie wider or taller than the device's largest texture is shrunk to a texture the device
// takes and still covers the screen; one the device takes whole keeps its size.
TEST_F(ShowTest, PicturesLargerThanATextureCoverTheScreen) {
    struct Case {
        int width, height;
    } cases[] = {{4080, 64}, {4160, 64}, {64, 4112}};
    if (!HasFfmpegTool()) GTEST_SKIP() << "ffmpeg tool not installed";
    const uint32_t w = f.context->GetWidth(), h = f.context->GetHeight();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // MPEG-1 pictures stop at 4095 pixels a side.
        const std::string movie = BlueMovie(c.width, c.height, "mpeg2video");
        ASSERT_FALSE(movie.empty());
        folder.Write("Data/Movie/Large.mpg", movie);
        CShow show(f.context.get());
        ASSERT_TRUE(show.Create());
        ASSERT_TRUE(show.Play("Data\\Movie\\Large.mpg", nullptr));
        f.context->SetClearColor(0xFF00FF00);
        f.context->ClearScreen();
        show.DrawOverlay();
        for (auto [x, y] : {std::pair{1u, 1u}, {w - 2, 1u}, {1u, h - 2}, {w - 2, h - 2}})
            EXPECT_TRUE(Near(Pixel(x, y), kClipBlue & 0xFFFFFF)) << x << "," << y << " " << std::hex << Pixel(x, y);
    }
}

// Stopping early halts the movie on the picture of that moment; the picture stays until the
// player goes, and Present draws it over each frame until then.
TEST_F(ShowTest, EarlyStopHoldsThePictureUntilThePlayerGoes) {
    {
        CShow show(f.context.get());
        ASSERT_TRUE(show.Create());
        ASSERT_TRUE(show.Play("Data\\Movie\\Opening.mpg", nullptr));
        clock.Advance(2 * kFrameMs);
        ASSERT_TRUE(show.Stop());
        EXPECT_FALSE(show.IsPlaying());
        EXPECT_EQ(show.GetFrameNumber(), 3);
        ShowAfter(show, 10 * kFrameMs);
        EXPECT_EQ(show.GetFrameNumber(), 3);
        EXPECT_TRUE(Near(Pixel(1, 1), kClipRed & 0xFFFFFF));
        EXPECT_TRUE(show.Stop()) << "stopping again";
        ASSERT_TRUE(f.context->BeginRender());
        ASSERT_TRUE(f.context->EndRender());
        EXPECT_TRUE(f.context->Present());
    }
    EXPECT_EQ(f.context->GetScreenOverlay(), nullptr);
}

// With a sound manager the track plays as a stream until the movie stops.
TEST_F(ShowTest, SoundPlaysThroughTheSoundDevice) {
    CAudioDevice::SetDefaultOptions({.loopback = true, .deviceName = {}});
    CY3DSoundContext sound;
    ASSERT_TRUE(sound.Initialize({1, 0, 2, 44100, 255, 128, 50, 1000, 1.0f, 0}));
    ASSERT_TRUE(sound.GetSoundMgr()->IsSoundReady());
    {
        CShow show(f.context.get(), sound.GetSoundMgr());
        ASSERT_TRUE(show.Create());
        ASSERT_TRUE(show.Play("Data\\Movie\\Opening.mpg", nullptr));
        EXPECT_TRUE(show.HasSound());
        EXPECT_TRUE(show.Stop());
        EXPECT_FALSE(show.HasSound());
        ASSERT_TRUE(show.Play("Data\\Movie\\Opening.mpg", nullptr)) << "played again";
        EXPECT_TRUE(show.HasSound());
    }
    sound.Release();
    CAudioDevice::SetDefaultOptions({});
}

// The sound track plays whatever its length: it is decoded as it plays, never held whole. It is
// MPEG audio; a track of another kind leaves the movie silent.
TEST_F(ShowTest, MpegSoundTracksOfEveryLengthPlay) {
    if (!HasFfmpegTool()) GTEST_SKIP() << "ffmpeg tool not installed";
    CAudioDevice::SetDefaultOptions({.loopback = true, .deviceName = {}});
    CY3DSoundContext sound;
    ASSERT_TRUE(sound.Initialize({1, 0, 2, 44100, 255, 128, 50, 1000, 1.0f, 0}));
    struct Case {
        const char* what;
        int seconds;
        const char* encoder;
        int rate;
        bool sound;
    } cases[] = {
        {"fifteen minutes", 15 * 60, "mp2", 16000, true},
        {"a second past fifteen minutes", 15 * 60 + 1, "mp2", 16000, true},
        {"half an hour", 30 * 60, "mp2", 16000, true},
        {"MPEG audio layer III", 2, "libmp3lame", 48000, true},
        {"AC-3", 2, "ac3", 48000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string movie = SilentSoundMovie(c.seconds, c.encoder, c.rate);
        ASSERT_FALSE(movie.empty());
        folder.Write("Data/Movie/Long.mpg", movie);
        CShow show(f.context.get(), sound.GetSoundMgr());
        ASSERT_TRUE(show.Create());
        ASSERT_TRUE(show.Play("Data\\Movie\\Long.mpg", nullptr)) << "the pictures play either way";
        EXPECT_EQ(show.HasSound(), c.sound);
    }
    sound.Release();
    CAudioDevice::SetDefaultOptions({});
}

// The movie plays from its file as it goes, whatever the file's length: pictures over the whole
// screen and sound, to the end (the clip twice, zeros between).
TEST_F(ShowTest, MoviesOfAnyFileLengthPlayWithSoundOverTheScreen) {
    CAudioDevice::SetDefaultOptions({.loopback = true, .deviceName = {}});
    CY3DSoundContext sound;
    ASSERT_TRUE(sound.Initialize({1, 0, 2, 44100, 255, 128, 50, 1000, 1.0f, 0}));
    const std::string clip = ClipImage();
    struct Case {
        const char* what;
        uint64_t size;
    } cases[] = {
        {"a byte past 512 MiB", (uint64_t(512) << 20) + 1},
        {"567 MB, a 100-second 3840x2160 movie's length", 567'000'000},
    };
    const uint32_t w = f.context->GetWidth(), h = f.context->GetHeight();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteLongMovie(folder.Path() / "Data/Movie/Long.mpg", clip, clip, c.size));
        CShow show(f.context.get(), sound.GetSoundMgr());
        ASSERT_TRUE(show.Create());
        ASSERT_TRUE(show.Play("Data\\Movie\\Long.mpg", nullptr));
        EXPECT_TRUE(show.HasSound());
        f.context->SetClearColor(0xFF00FF00);
        f.context->ClearScreen();
        show.DrawOverlay();
        for (auto [x, y] : {std::pair{1u, 1u}, {w - 2, 1u}, {1u, h - 2}, {w - 2, h - 2}})
            EXPECT_TRUE(Near(Pixel(x, y), kClipRed & 0xFFFFFF)) << x << "," << y << " " << std::hex << Pixel(x, y);
        ShowAfter(show, 10000);
        EXPECT_GE(show.GetFrameNumber(), 2 * kClipFrames - 1) << "the pictures after the zeros";
        EXPECT_TRUE(Near(Pixel(w / 2, 1), kClipBlue & 0xFFFFFF)) << std::hex << Pixel(w / 2, 1);
        EXPECT_TRUE(show.Stop());
    }
    sound.Release();
    CAudioDevice::SetDefaultOptions({});
}

}  // namespace

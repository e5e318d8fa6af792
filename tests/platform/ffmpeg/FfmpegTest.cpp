// FFmpeg's libraries are opened on first use: found, they decode sounds and movies; missing,
// every sound, movie and password proof that needs them fails with a message naming the file,
// and nothing crashes.
#include "platform/ffmpeg/Ffmpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioEncoder.h"
#include "platform/video/MovieDecoder.h"
#include "tests/platform/audio/TestWav.h"
#include "tests/platform/video/MovieClip.h"

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(Ffmpeg, LoadsTheLibrariesTheProgramWasBuiltAgainst) {
    const platform::FfmpegApi* api = platform::Ffmpeg();
    ASSERT_NE(api, nullptr) << platform::FfmpegError();
    EXPECT_EQ(platform::FfmpegError(), "");
    EXPECT_EQ(api, platform::Ffmpeg()) << "loaded once";
    EXPECT_NE(api->avcodec_send_packet, nullptr);
    EXPECT_NE(api->sws_scale, nullptr);
}

TEST(Ffmpeg, AMissingFileIsNamedAndLeavesNoFunction) {
    const char* const files[] = {"libavutil.so.57", "libavcodec-missing.so.0"};
    platform::FfmpegApi api;
    std::string error;
    EXPECT_FALSE(platform::LoadFfmpeg(files, 2, api, error));
    EXPECT_NE(error.find("libavcodec-missing.so.0"), std::string::npos) << error;
    EXPECT_EQ(api.av_frame_alloc, nullptr) << "no half-loaded table";
    // A library without the functions asked for: every one is looked for in it.
    const char* const wrong[] = {"libz.so.1"};
    EXPECT_FALSE(platform::LoadFfmpeg(wrong, 1, api, error));
    EXPECT_NE(error.find("av_channel_layout_compare"), std::string::npos) << error;
    EXPECT_EQ(api.av_frame_alloc, nullptr);
}

// Without the libraries (a process of its own, which names files that do not exist before its
// first use), each user fails cleanly and the reason is written once.
void UseEverythingWithoutFfmpeg() {
    const char* const files[] = {"libavformat-missing.so.0"};
    platform::SetFfmpegFilesForTest(files, 1);
    const std::vector<uint8_t> wav = MakeToneWav(22050, 1, 2205);
    bool ok = true;
    std::vector<int16_t> pcm;
    int rate = 0, channels = 0;
    ok = ok && !CAudioDecoder::DecodeAll(wav.data(), wav.size(), 0, 1 << 20, pcm, rate, channels);
    CAudioDecoder stream(wav.data(), wav.size(), 0);
    ok = ok && !stream.IsOpen() && stream.Read(nullptr, 100) == 0 && !stream.Seek(10);
    const std::string clip = "not read";
    CMovieDecoder movie(Bytes(clip), clip.size());
    MovieFrame frame;
    ok = ok && !movie.IsOpen() && !movie.ReadFrame(frame);
    CAudioDecoder movieSound(Bytes(clip), clip.size(), 0, CAudioDecoder::Source::MovieFile);
    ok = ok && !movieSound.IsOpen() && !movieSound.DecodeAll(1 << 20, pcm, rate, channels);
    std::string out;
    ok = ok && !EncodeMovie(ClipSpec(), out) && out.empty();
    ok = ok && !EncodeOggVorbis(std::vector<int16_t>(4410), 44100, 1, out);
    ok = ok && platform::Ffmpeg() == nullptr &&
         platform::FfmpegError().find("libavformat-missing.so.0") != std::string::npos;
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
}

TEST(FfmpegDeathTest, MissingLibrariesFailEveryUserWithTheReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(UseEverythingWithoutFfmpeg(), testing::ExitedWithCode(0),
                "^cannot open FFmpeg's library libavformat-missing.so.0: [^\n]*; sounds and movies cannot be "
                "decoded.\n$");
}

}  // namespace

// Movies of any picture size an MPEG header gives open and decode at their own size: the
// player stretches them to the screen.
#include "platform/video/MovieDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

bool HasFfmpegTool() { return std::system("ffmpeg -version > /dev/null 2>&1") == 0; }

// Two pictures of plain blue at width x height, an MPEG-1 program stream made by the ffmpeg
// tool; empty when the tool fails.
std::string BlueMovie(int width, int height) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("gm_movie_" + std::to_string(::getpid()) + ".mpg");
    const std::string command = "ffmpeg -loglevel quiet -y -f lavfi -i color=c=0x2020E0:s=" + std::to_string(width) +
                                "x" + std::to_string(height) + ":r=25 -frames:v 2 -c:v mpeg1video -f mpeg " +
                                path.string();
    std::string bytes;
    if (std::system(command.c_str()) == 0) {
        std::ifstream file(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    std::filesystem::remove(path);
    return bytes;
}

TEST(MovieSize, WideMoviesOpenAtTheirOwnSize) {
    struct Case {
        int width, height;
    } cases[] = {{2064, 1160}, {2560, 1440}, {4080, 2160}};
    if (!HasFfmpegTool()) GTEST_SKIP() << "ffmpeg tool not installed";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const std::string image = BlueMovie(c.width, c.height);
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

}  // namespace

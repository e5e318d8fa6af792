#pragma once
// Movies made by the ffmpeg tool, for sizes and codecs the clip encoder does not write.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

inline bool HasFfmpegTool() { return std::system("ffmpeg -version > /dev/null 2>&1") == 0; }

// Two pictures of plain blue at width x height in an MPEG program stream, with the given video
// codec ("mpeg1video" or "mpeg2video"); empty when the tool fails.
inline std::string BlueMovie(int width, int height, const std::string& codec = "mpeg1video") {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("gm_movie_" + std::to_string(::getpid()) + ".mpg");
    const std::string command = "ffmpeg -loglevel quiet -y -f lavfi -i color=c=0x2020E0:s=" + std::to_string(width) +
                                "x" + std::to_string(height) + ":r=25 -frames:v 2 -c:v " + codec + " -f mpeg " +
                                path.string();
    std::string bytes;
    if (std::system(command.c_str()) == 0) {
        std::ifstream file(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    std::filesystem::remove(path);
    return bytes;
}

#pragma once
// Movies made by the ffmpeg tool, for sizes and codecs the clip encoder does not write.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

inline bool HasFfmpegTool() { return std::system("ffmpeg -version > /dev/null 2>&1") == 0; }

// The MPEG program stream that the tool writes from the given input and codec arguments; empty
// when the tool fails.
inline std::string ToolMovie(const std::string& arguments) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("gm_movie_" + std::to_string(::getpid()) + ".mpg");
    const std::string command = "ffmpeg -loglevel quiet -y " + arguments + " -f mpeg " + path.string();
    std::string bytes;
    if (std::system(command.c_str()) == 0) {
        std::ifstream file(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    std::filesystem::remove(path);
    return bytes;
}

// Two pictures of plain blue at width x height, with the given video codec ("mpeg1video" or
// "mpeg2video").
inline std::string BlueMovie(int width, int height, const std::string& codec = "mpeg1video") {
    return ToolMovie("-f lavfi -i color=c=0x2020E0:s=" + std::to_string(width) + "x" + std::to_string(height) +
                     ":r=25 -frames:v 2 -c:v " + codec);
}

// Small pictures with a silent sound track, both the given number of seconds long; MPEG audio
// layer II at 16 kHz unless the tool's audio encoder and rate are given.
inline std::string SilentSoundMovie(int seconds, const std::string& audioCodec = "mp2", int rate = 16000) {
    return ToolMovie("-f lavfi -i color=c=0x2020E0:s=16x16:r=24 -f lavfi -i anullsrc=r=" + std::to_string(rate) +
                     ":cl=mono -t " + std::to_string(seconds) + " -c:v mpeg1video -c:a " + audioCodec + " -b:a 32k");
}

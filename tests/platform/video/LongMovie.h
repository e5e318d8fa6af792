#pragma once
// Movie files longer than any file read whole, and MPEG-2 headers that declare another picture
// size.
#include <cstdint>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

// Writes at path a movie of `size` bytes: `head`, then zeros, and `tail` at the end. The zeros
// are a hole in the file (they take no disk, and the file goes at once); the demuxer reads
// through them to the next pack. False when the file cannot be written or is too short for
// the two.
inline bool WriteLongMovie(const std::filesystem::path& path, const std::string& head, const std::string& tail,
                           uint64_t size) {
    if (size < head.size() + tail.size()) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = ::pwrite(fd, head.data(), head.size(), 0) == ssize_t(head.size()) &&
                    ::pwrite(fd, tail.data(), tail.size(), off_t(size - tail.size())) == ssize_t(tail.size());
    return ::close(fd) == 0 && ok;
}

// Makes every sequence header of an MPEG-2 video stream (and its sequence extension) declare
// width x height, up to 16383 a side.
inline void DeclarePictureSize(std::string& movie, int width, int height) {
    auto at = [&](size_t i) -> uint8_t& { return reinterpret_cast<uint8_t&>(movie[i]); };
    for (size_t i = 0; i + 10 < movie.size(); ++i) {
        if (at(i) != 0 || at(i + 1) != 0 || at(i + 2) != 1) continue;
        if (at(i + 3) == 0xB3) {  // sequence header: 12 bits of width, 12 of height
            at(i + 4) = uint8_t(width >> 4);
            at(i + 5) = uint8_t((width & 0xF) << 4 | (height >> 8 & 0xF));
            at(i + 6) = uint8_t(height);
        } else if (at(i + 3) == 0xB5 && at(i + 4) >> 4 == 1) {  // sequence extension: 2 more bits of each
            at(i + 5) = uint8_t((at(i + 5) & 0xFE) | (width >> 13 & 1));
            at(i + 6) = uint8_t((at(i + 6) & 0x1F) | (width >> 12 & 1) << 7 | (height >> 12 & 3) << 5);
        }
    }
}

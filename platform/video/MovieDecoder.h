#pragma once
// Decodes the pictures of a movie, a file image held in memory or a file read as the pictures
// are decoded: MPEG program streams (and bare MPEG video streams) with MPEG-1 or MPEG-2 video
// and MPEG audio layers I to III. Pictures come out as 32-bit 0xAARRGGBB pixels; the sound
// track is CAudioDecoder's (its movie source). Reads go through the decoder's own reader: no
// protocol, no file name, and only these formats and codecs are opened. Pictures of up to
// 8192 x 4320 pixels, in any shape, are taken; a movie that declares more is refused.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace platform {
class CFfmpegSource;
}

// One decoded picture, top row first, rows tightly packed.
struct MovieFrame {
    int width = 0;
    int height = 0;
    int64_t timeMs = 0;  // presentation time from the movie's first picture
    std::vector<uint32_t> pixels;
};

class CMovieDecoder {
public:
    // The caller keeps the image alive while the decoder exists.
    CMovieDecoder(const uint8_t* data, size_t size);
    // A regular file, read as the pictures are decoded.
    explicit CMovieDecoder(const std::filesystem::path& file);
    ~CMovieDecoder();
    CMovieDecoder(const CMovieDecoder&) = delete;
    CMovieDecoder& operator=(const CMovieDecoder&) = delete;

    bool IsOpen() const;
    int GetWidth() const;
    int GetHeight() const;

    // The next picture, at the movie's size (GetWidth x GetHeight) whatever size the stream
    // gives it; false at the end or when the rest cannot be decoded. The frame's pixel buffer
    // is reused from call to call.
    bool ReadFrame(MovieFrame& frame);

private:
    struct Impl;
    void Open(std::unique_ptr<platform::CFfmpegSource> source);
    std::unique_ptr<Impl> m_impl;
};

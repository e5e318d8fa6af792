#pragma once
// Decodes the pictures of a movie file image held in memory: MPEG program streams (and bare
// MPEG video streams) with MPEG-1 or MPEG-2 video and MPEG audio layers I to III. Pictures come
// out as 32-bit 0xAARRGGBB pixels; the sound track is CAudioDecoder's (its movie source). Reads
// go through a memory reader: no protocol, no file name, and only these formats and codecs are
// opened.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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
    std::unique_ptr<Impl> m_impl;
};

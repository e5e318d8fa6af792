#pragma once
// Decodes a sound file (WAV, MP3, Ogg Vorbis), as an image in memory or read from its file as
// the decoding goes, or the MPEG audio track of a movie image (an MPEG program stream), into
// interleaved signed 16-bit PCM at the file's own rate. Reads go through the decoder's own
// reader: no protocol, no file name, and only the containers of the chosen kind are probed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace platform {
class CFfmpegSource;
}

class CAudioDecoder {
public:
    enum class Source { SoundFile, MovieFile };

    // channels: 1 forces mono, 0 keeps the file's layout (more than two is mixed to stereo).
    CAudioDecoder(const std::uint8_t* data, std::size_t size, int channels,
                  Source source = Source::SoundFile);
    // A file read from its start as the decoding goes (never held whole in memory).
    CAudioDecoder(const std::filesystem::path& file, int channels, Source source = Source::SoundFile);
    ~CAudioDecoder();
    CAudioDecoder(const CAudioDecoder&) = delete;
    CAudioDecoder& operator=(const CAudioDecoder&) = delete;

    bool IsOpen() const;
    // The file could not be opened as a regular file (the file constructor only).
    bool IsFileMissing() const { return m_fileMissing; }
    int GetRate() const;
    int GetChannels() const;
    // Length from the container, in frames (an estimate for some formats); 0 when unknown.
    std::int64_t GetLengthFrames() const;
    // Position of the next frame Read returns.
    std::int64_t GetPosition() const;

    // Decodes up to `frames` frames into out (frames * channels samples); 0 at the end.
    int Read(std::int16_t* out, int frames);
    // Continues at `frame` from the start (decodes and drops what lies before it).
    bool Seek(std::int64_t frame);

    // Decodes a whole file; false (and pcm empty) when it is not a supported sound or its
    // samples take more than maxBytes (counted as they are decoded, before the memory is taken).
    static bool DecodeAll(const std::uint8_t* data, std::size_t size, int channels,
                          std::size_t maxBytes, std::vector<std::int16_t>& pcm, int& rate,
                          int& outChannels);
    // The same for this decoder, from its start.
    bool DecodeAll(std::size_t maxBytes, std::vector<std::int16_t>& pcm, int& rate, int& outChannels);

private:
    struct Impl;
    bool Open();
    void Close();
    bool FillPending();

    std::unique_ptr<platform::CFfmpegSource> m_bytes;
    int m_wantChannels;
    Source m_source;
    bool m_fileMissing = false;
    std::unique_ptr<Impl> m_impl;
    std::int64_t m_position = 0;
};

#pragma once
// Converts decoded sound frames into interleaved signed 16-bit samples of a fixed channel count
// and rate. Each frame is converted from its own layout, sample format and rate (falling back to
// the codec's where the frame leaves them unset): a stream may change them on the way, as an
// MP3 or MPEG sound track whose later frames are mono.
#include <cstdint>
#include <vector>

#include "platform/ffmpeg/Ffmpeg.h"

class CSampleConverter {
public:
    // Highest input rate taken: 768 kHz, the highest rate sound files are made at. A damaged
    // header may claim any rate, and a stream's buffers grow with it (2^31 Hz takes 2 GB).
    static constexpr int kMaxRate = 768000;

    // api: FFmpeg's libraries, loaded (platform::Ffmpeg()).
    CSampleConverter(const platform::FfmpegApi& api, int channels, int rate);
    ~CSampleConverter();
    CSampleConverter(const CSampleConverter&) = delete;
    CSampleConverter& operator=(const CSampleConverter&) = delete;

    // Sets the resampler up for input of this layout, sample format and rate; false when the
    // input cannot be converted.
    bool Configure(const AVChannelLayout& layout, int format, int rate);
    // Appends the frame's samples to out; false when they cannot be converted.
    bool Convert(const AVFrame& frame, const AVCodecContext& codec, std::vector<int16_t>& out);
    // Appends what the resampler still holds.
    bool Drain(std::vector<int16_t>& out);
    bool IsConfigured() const { return m_swr != nullptr; }

private:
    bool Append(const uint8_t** in, int inSamples, std::vector<int16_t>& out);

    const platform::FfmpegApi& av;
    int m_channels;
    int m_rate;
    SwrContext* m_swr = nullptr;
    AVChannelLayout m_layout{};  // what the resampler converts from
    int m_format = -1;
    int m_inRate = 0;
};

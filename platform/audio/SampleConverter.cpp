/*
 * Resamples decoded frames through one FFmpeg resampler that is kept from frame to frame and
 * rebuilt when the input's layout, sample format or rate changes. Convert does this by itself;
 * after the last frame the caller needs Drain to get the samples still held back.
 */
#include "platform/audio/SampleConverter.h"

#include <algorithm>

CSampleConverter::CSampleConverter(const platform::FfmpegApi& api, int channels, int rate)
    : av(api), m_channels(channels), m_rate(rate) {}

CSampleConverter::~CSampleConverter() {
    av.swr_free(&m_swr);
    av.av_channel_layout_uninit(&m_layout);
}

bool CSampleConverter::Configure(const AVChannelLayout& layout, int format, int rate) {
    // The old set-up goes first, so a failed call leaves the converter unconfigured rather than on
    // the previous input.
    av.swr_free(&m_swr);
    av.av_channel_layout_uninit(&m_layout);
    m_format = -1;
    if (layout.nb_channels <= 0 || rate <= 0 || rate > kMaxRate || format < 0 || m_channels <= 0) return false;
    AVChannelLayout in{};
    // Only the channel count is known here, so the default layout for that count stands in.
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av.av_channel_layout_default(&in, layout.nb_channels);
    else if (av.av_channel_layout_copy(&in, &layout) < 0)
        return false;
    AVChannelLayout out{};
    av.av_channel_layout_default(&out, m_channels);
    int rc = av.swr_alloc_set_opts2(&m_swr, &out, AV_SAMPLE_FMT_S16, m_rate, &in, AVSampleFormat(format), rate, 0,
                                 nullptr);
    av.av_channel_layout_uninit(&in);
    av.av_channel_layout_uninit(&out);
    if (rc < 0 || av.swr_init(m_swr) < 0 || av.av_channel_layout_copy(&m_layout, &layout) < 0) {
        av.swr_free(&m_swr);
        return false;
    }
    m_format = format;
    m_inRate = rate;
    return true;
}

bool CSampleConverter::Append(const uint8_t** in, int inSamples, std::vector<int16_t>& out) {
    int outMax = av.swr_get_out_samples(m_swr, inSamples);
    if (outMax <= 0) return outMax == 0;
    size_t at = out.size();
    // Grows out to the upper bound, then cuts it to what came. With 10 values present, stereo, a
    // bound of 600 and 512 received, the size goes to 1210, then 1034.
    out.resize(at + size_t(outMax) * size_t(m_channels));
    auto* dst = reinterpret_cast<uint8_t*>(out.data() + at);
    int got = av.swr_convert(m_swr, &dst, outMax, in, inSamples);
    out.resize(at + size_t(std::max(got, 0)) * size_t(m_channels));
    return got >= 0;
}

bool CSampleConverter::Convert(const AVFrame& frame, const AVCodecContext& codec, std::vector<int16_t>& out) {
    const AVChannelLayout& layout = frame.ch_layout.nb_channels > 0 ? frame.ch_layout : codec.ch_layout;
    const int rate = frame.sample_rate > 0 ? frame.sample_rate : codec.sample_rate;
    if (!m_swr || frame.format != m_format || rate != m_inRate || av.av_channel_layout_compare(&layout, &m_layout) != 0) {
        // Configure frees the resampler along with the samples it holds, so these are appended
        // first, in playing order.
        if (m_swr) Drain(out);
        if (!Configure(layout, frame.format, rate)) return false;
    }
    // extended_data also reaches the planes beyond the eighth, which data has no room for.
    return Append(const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples, out);
}

// Null input tells the resampler to flush; with none configured there is nothing to add and the
// result is true.
bool CSampleConverter::Drain(std::vector<int16_t>& out) { return !m_swr || Append(nullptr, 0, out); }

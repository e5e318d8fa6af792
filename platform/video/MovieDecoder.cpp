#include "platform/video/MovieDecoder.h"

#include <algorithm>
#include <cstring>

#include "platform/ffmpeg/Ffmpeg.h"
#include "platform/ffmpeg/FfmpegSource.h"

namespace {

constexpr const char* kFormats = "mpeg,mpegvideo";
// Largest picture taken, by pixels: the largest cinema picture, 8192 x 4320, in any shape. A
// damaged header may claim any size up to MPEG-2's 16383 x 16383.
constexpr int64_t kMaxPixels = int64_t(8192) * 4320;
// Padding the libraries add to a block, and more.
constexpr size_t kBlockPadding = size_t(1) << 20;
// Largest block the decoding libraries may take before the picture's size is known: one plane
// of the largest picture (while the stream is probed, a picture may be decoded).
constexpr size_t kProbeAllocation = size_t(kMaxPixels) + kBlockPadding;
// Packets in a row that fail to decode before the rest of the stream is given up.
constexpr int kMaxFailures = 64;

bool VideoCodecAllowed(AVCodecID id) { return id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO; }

bool SizeAllowed(int width, int height) {
    return width > 0 && height > 0 && int64_t(width) * height <= kMaxPixels;
}

// Largest block a picture of this size needs: the 32-bit picture the scaler writes, its rows
// and height padded to whole blocks. The decoder's own planes are smaller (a byte a pixel).
size_t PictureAllocation(int width, int height) {
    const auto padded = [](int n) { return (size_t(n) + 63) & ~size_t(63); };
    return padded(width) * 4 * padded(height) + kBlockPadding;
}

// The movie's picture stream (the best one), demuxed from the source and decoded.
class StreamInput {
public:
    explicit StreamInput(const platform::FfmpegApi& api) : av(api) {}

    ~StreamInput() {
        av.av_frame_free(&m_frame);
        av.av_packet_free(&m_packet);
        av.avcodec_free_context(&m_codec);
        av.avformat_close_input(&m_format);
        platform::CFfmpegSource::CloseContext(av, m_io);
    }

    // Opens the stream; the picture size its headers declare is checked before the decoder and
    // the pictures take memory for it.
    bool Open(platform::CFfmpegSource& source) {
        platform::AllowFfmpegBlocksOf(kProbeAllocation);
        m_io = source.OpenContext(av);
        if (!m_io) return false;
        m_format = av.avformat_alloc_context();
        if (!m_format) return false;
        m_format->pb = m_io;
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
        m_format->format_whitelist = av.av_strdup(kFormats);
        m_format->protocol_whitelist = av.av_strdup("none");
        m_format->codec_whitelist = av.av_strdup("mpeg1video,mpeg2video,mp1,mp2,mp3");
        if (av.avformat_open_input(&m_format, nullptr, nullptr, nullptr) < 0) return false;  // freed by the failure
        if (av.avformat_find_stream_info(m_format, nullptr) < 0) return false;
        const AVCodec* decoder = nullptr;
        m_stream = av.av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (m_stream < 0 || !decoder) return false;
        const AVCodecID id = m_format->streams[m_stream]->codecpar->codec_id;
        if (!VideoCodecAllowed(id)) return false;
        const AVCodecParameters& declared = *m_format->streams[m_stream]->codecpar;
        if (!SizeAllowed(declared.width, declared.height)) return false;
        platform::AllowFfmpegBlocksOf(PictureAllocation(declared.width, declared.height));
        m_codec = av.avcodec_alloc_context3(decoder);
        if (!m_codec || av.avcodec_parameters_to_context(m_codec, m_format->streams[m_stream]->codecpar) < 0) return false;
        if (av.avcodec_open2(m_codec, decoder, nullptr) < 0) return false;
        m_packet = av.av_packet_alloc();
        m_frame = av.av_frame_alloc();
        return m_packet && m_frame;
    }

    // The next decoded frame (valid until the next call); null at the end or when nothing but
    // failures remain.
    AVFrame* Next() {
        av.av_frame_unref(m_frame);
        int failures = 0;
        while (!m_done && failures <= kMaxFailures) {
            const int rc = av.avcodec_receive_frame(m_codec, m_frame);
            if (rc == 0) return m_frame;
            if (rc == AVERROR_EOF) break;
            if (rc != AVERROR(EAGAIN)) {
                ++failures;
            } else if (m_inputDone) {
                break;
            } else if (av.av_read_frame(m_format, m_packet) < 0) {
                m_inputDone = true;
                av.avcodec_send_packet(m_codec, nullptr);
            } else {
                if (m_packet->stream_index == m_stream && av.avcodec_send_packet(m_codec, m_packet) < 0) ++failures;
                av.av_packet_unref(m_packet);
            }
        }
        m_done = true;
        return nullptr;
    }

    AVCodecContext* Codec() const { return m_codec; }
    AVRational TimeBase() const { return m_format->streams[m_stream]->time_base; }
    AVRational FrameRate() const { return av.av_guess_frame_rate(m_format, m_format->streams[m_stream], nullptr); }

    const platform::FfmpegApi& av;

private:
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    int m_stream = -1;
    bool m_inputDone = false;
    bool m_done = false;
};

}  // namespace

struct CMovieDecoder::Impl {
    Impl(const platform::FfmpegApi& api, std::unique_ptr<platform::CFfmpegSource> bytes)
        : av(api), source(std::move(bytes)), input(api) {}

    const platform::FfmpegApi& av;
    std::unique_ptr<platform::CFfmpegSource> source;  // read by the input, so made before it
    StreamInput input;
    // Turns each decoded picture, of its own size and format, into the movie's size in BGRA.
    SwsContext* scaler = nullptr;
    // What the scaler writes to: a picture of the movie's size whose rows are padded as the
    // scaler needs (its vector code writes whole blocks of pixels, past the end of a row whose
    // width is not a multiple of 16). Owned here; copied row by row into the caller's frame.
    AVFrame* picture = nullptr;
    int width = 0;
    int height = 0;
    int64_t firstPts = AV_NOPTS_VALUE;
    int64_t lastMs = -1;
    int64_t frameMs = 1;  // a picture's duration, for pictures without a time stamp

    ~Impl() {
        av.sws_freeContext(scaler);
        av.av_frame_free(&picture);
    }
};

CMovieDecoder::CMovieDecoder(const uint8_t* data, size_t size) {
    Open(std::make_unique<platform::CFfmpegSource>(data, size));
}

CMovieDecoder::CMovieDecoder(const std::filesystem::path& file) {
    Open(std::make_unique<platform::CFfmpegSource>(file));
}

void CMovieDecoder::Open(std::unique_ptr<platform::CFfmpegSource> source) {
    const platform::FfmpegApi* api = platform::Ffmpeg();
    if (!api) return;
    m_impl = std::make_unique<Impl>(*api, std::move(source));
    const platform::FfmpegApi& av = *api;
    if (!m_impl->input.Open(*m_impl->source) ||
        !SizeAllowed(m_impl->input.Codec()->width, m_impl->input.Codec()->height)) {
        m_impl.reset();
        return;
    }
    m_impl->width = m_impl->input.Codec()->width;
    m_impl->height = m_impl->input.Codec()->height;
    m_impl->picture = av.av_frame_alloc();
    if (!m_impl->picture) {
        m_impl.reset();
        return;
    }
    m_impl->picture->format = AV_PIX_FMT_BGRA;
    m_impl->picture->width = m_impl->width;
    m_impl->picture->height = m_impl->height;
    if (av.av_frame_get_buffer(m_impl->picture, 0) < 0) {
        m_impl.reset();
        return;
    }
    const AVRational rate = m_impl->input.FrameRate();
    if (rate.num > 0 && rate.den > 0) m_impl->frameMs = std::clamp<int64_t>(av.av_rescale(1000, rate.den, rate.num), 1, 1000);
}

CMovieDecoder::~CMovieDecoder() = default;

bool CMovieDecoder::IsOpen() const { return m_impl != nullptr; }
int CMovieDecoder::GetWidth() const { return m_impl ? m_impl->width : 0; }
int CMovieDecoder::GetHeight() const { return m_impl ? m_impl->height : 0; }

bool CMovieDecoder::ReadFrame(MovieFrame& out) {
    if (!m_impl) return false;
    Impl& d = *m_impl;
    const platform::FfmpegApi& av = d.av;
    for (;;) {
        AVFrame* frame = d.input.Next();
        if (!frame) return false;
        // The size and format can change from picture to picture (a new sequence header): each
        // is scaled from its own to the movie's. A picture that cannot be is skipped.
        if (!SizeAllowed(frame->width, frame->height) || frame->format < 0) continue;
        d.scaler = av.sws_getCachedContext(d.scaler, frame->width, frame->height, AVPixelFormat(frame->format), d.width,
                                        d.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!d.scaler) continue;
        if (av.sws_scale(d.scaler, frame->data, frame->linesize, 0, frame->height, d.picture->data,
                      d.picture->linesize) != d.height)
            continue;
        out.width = d.width;
        out.height = d.height;
        out.pixels.resize(size_t(d.width) * d.height);
        const size_t row = size_t(d.width) * 4;
        for (int y = 0; y < d.height; ++y)
            std::memcpy(out.pixels.data() + size_t(y) * d.width, d.picture->data[0] + size_t(y) * d.picture->linesize[0],
                        row);
        // Times come from the pictures' own stamps when they have them, counted from the first.
        const int64_t pts = frame->best_effort_timestamp;
        int64_t ms = d.lastMs + d.frameMs;
        if (pts != AV_NOPTS_VALUE) {
            if (d.firstPts == AV_NOPTS_VALUE) d.firstPts = pts;
            ms = av.av_rescale_q(pts - d.firstPts, d.input.TimeBase(), AVRational{1, 1000});
        }
        out.timeMs = std::max(ms, d.lastMs + 1);
        d.lastMs = out.timeMs;
        return true;
    }
}

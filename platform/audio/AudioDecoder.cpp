#include "platform/audio/AudioDecoder.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/SampleConverter.h"
#include "platform/ffmpeg/Ffmpeg.h"
#include "platform/ffmpeg/FfmpegSource.h"

namespace {

// Highest sample rate taken; a damaged header may claim any rate, and stream buffers grow
// with it.
constexpr int kMaxRate = CSampleConverter::kMaxRate;
constexpr const char* kFormats = "wav,mp3,ogg";
// A movie's sound: the MPEG audio track of its program stream.
constexpr const char* kMovieFormats = "mpeg";
constexpr const char* kMovieCodecs = "mp1,mp2,mp3";
// The format's list binds only the decoders it opens itself: the track's codec is checked too.
bool MovieSoundCodec(AVCodecID id)
{
    return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3;
}
// Largest block the decoding libraries may take while a sound is read. Decoding a sound needs
// a few packets and frames at a time, whatever its length; a damaged header may claim any
// size (a WAV LIST chunk of 2 GB in a 34-byte file).
constexpr std::size_t kMaxAllocation = 32u << 20;
// Frames in a row that fail to decode before the rest of the stream is given up.
constexpr int kMaxFailedFrames = 64;

} // namespace

struct CAudioDecoder::Impl {
    explicit Impl(const platform::FfmpegApi& api) : av(api) {}

    const platform::FfmpegApi& av;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    std::unique_ptr<CSampleConverter> converter;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    int rate = 0;
    int channels = 0;
    std::int64_t lengthFrames = 0;
    bool inputDone = false;   // the demuxer has no more packets
    bool codecDone = false;   // the decoder has been drained
    std::vector<std::int16_t> pending;
    std::size_t pendingPos = 0;  // in samples

    ~Impl()
    {
        av.av_frame_free(&frame);
        av.av_packet_free(&packet);
        converter.reset();
        av.avcodec_free_context(&codec);
        av.avformat_close_input(&format);
        platform::CFfmpegSource::CloseContext(av, io);
    }
};

CAudioDecoder::CAudioDecoder(const std::uint8_t* data, std::size_t size, int channels, Source source)
    : m_bytes(std::make_unique<platform::CFfmpegSource>(data, size)), m_wantChannels(channels),
      m_source(source)
{
    if (!Open())
        Close();
}

CAudioDecoder::CAudioDecoder(const std::filesystem::path& file, int channels, Source source)
    : m_bytes(std::make_unique<platform::CFfmpegSource>(file)), m_wantChannels(channels),
      m_source(source)
{
    m_fileMissing = m_bytes->IsMissing();
    if (!m_fileMissing && !Open())
        Close();
}

// The decoding state goes before the bytes it reads.
CAudioDecoder::~CAudioDecoder()
{
    m_impl.reset();
}

bool CAudioDecoder::IsOpen() const { return m_impl != nullptr; }
int CAudioDecoder::GetRate() const { return m_impl ? m_impl->rate : 0; }
int CAudioDecoder::GetChannels() const { return m_impl ? m_impl->channels : 0; }
std::int64_t CAudioDecoder::GetLengthFrames() const { return m_impl ? m_impl->lengthFrames : 0; }
std::int64_t CAudioDecoder::GetPosition() const { return m_position; }

void CAudioDecoder::Close()
{
    m_impl.reset();
}

bool CAudioDecoder::Open()
{
    m_position = 0;
    const platform::FfmpegApi* api = platform::Ffmpeg();
    if (!api)
        return false;
    platform::AllowFfmpegBlocksOf(kMaxAllocation);
    m_impl = std::make_unique<Impl>(*api);
    Impl& d = *m_impl;
    const platform::FfmpegApi& av = d.av;
    d.io = m_bytes->OpenContext(av);
    if (!d.io)
        return false;
    d.format = av.avformat_alloc_context();
    if (!d.format)
        return false;
    d.format->pb = d.io;
    d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    const bool movie = m_source == Source::MovieFile;
    d.format->format_whitelist = av.av_strdup(movie ? kMovieFormats : kFormats);
    if (movie)
        d.format->codec_whitelist = av.av_strdup(kMovieCodecs);
    d.format->protocol_whitelist = av.av_strdup("none");
    if (av.avformat_open_input(&d.format, nullptr, nullptr, nullptr) < 0)
        return false;  // the context was freed by the failed open
    if (av.avformat_find_stream_info(d.format, nullptr) < 0)
        return false;
    const AVCodec* decoder = nullptr;
    d.streamIndex = av.av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (d.streamIndex < 0 || !decoder)
        return false;
    AVStream* stream = d.format->streams[d.streamIndex];
    if (movie && !MovieSoundCodec(stream->codecpar->codec_id))
        return false;
    d.codec = av.avcodec_alloc_context3(decoder);
    if (!d.codec || av.avcodec_parameters_to_context(d.codec, stream->codecpar) < 0)
        return false;
    if (av.avcodec_open2(d.codec, decoder, nullptr) < 0)
        return false;
    if (d.codec->sample_rate <= 0 || d.codec->sample_rate > kMaxRate ||
        d.codec->ch_layout.nb_channels <= 0)
        return false;

    d.rate = d.codec->sample_rate;
    int inChannels = d.codec->ch_layout.nb_channels;
    d.channels = m_wantChannels == 1 ? 1 : std::min(inChannels, 2);
    d.converter = std::make_unique<CSampleConverter>(av, d.channels, d.rate);
    if (!d.converter->Configure(d.codec->ch_layout, d.codec->sample_fmt, d.rate))
        return false;

    if (stream->duration > 0 && stream->time_base.den > 0)
        d.lengthFrames = av.av_rescale_q(stream->duration, stream->time_base, AVRational{1, d.rate});
    else if (d.format->duration > 0)
        d.lengthFrames = av.av_rescale(d.format->duration, d.rate, AV_TIME_BASE);
    d.packet = av.av_packet_alloc();
    d.frame = av.av_frame_alloc();
    return d.packet && d.frame;
}

// Decodes the next frame into `pending`; false at the end of the stream. Packets and frames
// that fail to decode are skipped (reads go on with the next), for streams and whole decodes
// alike.
bool CAudioDecoder::FillPending()
{
    Impl& d = *m_impl;
    const platform::FfmpegApi& av = d.av;
    d.pending.clear();
    d.pendingPos = 0;
    int failures = 0;
    while (!d.codecDone && d.pending.empty()) {
        int rc = av.avcodec_receive_frame(d.codec, d.frame);
        if (rc == 0) {
            bool converted = d.converter->Convert(*d.frame, *d.codec, d.pending);
            av.av_frame_unref(d.frame);
            failures = converted ? 0 : failures + 1;
        } else if (rc == AVERROR_EOF) {
            d.codecDone = true;
        } else if (rc != AVERROR(EAGAIN)) {
            ++failures;
        } else if (d.inputDone) {
            d.codecDone = true;
        } else if (av.av_read_frame(d.format, d.packet) < 0) {
            d.inputDone = true;
            av.avcodec_send_packet(d.codec, nullptr);
        } else {
            if (d.packet->stream_index == d.streamIndex)
                av.avcodec_send_packet(d.codec, d.packet);  // a damaged packet is skipped
            av.av_packet_unref(d.packet);
        }
        if (failures > kMaxFailedFrames)
            d.codecDone = true;  // nothing but failures: the rest cannot be read
    }
    if (d.pending.empty())
        d.converter->Drain(d.pending);  // samples the resampler still holds
    return !d.pending.empty();
}

int CAudioDecoder::Read(std::int16_t* out, int frames)
{
    if (!m_impl || frames <= 0)
        return 0;
    Impl& d = *m_impl;
    int done = 0;
    while (done < frames) {
        if (d.pendingPos >= d.pending.size() && !FillPending())
            break;
        std::size_t availFrames = (d.pending.size() - d.pendingPos) / d.channels;
        std::size_t n = std::min(availFrames, static_cast<std::size_t>(frames - done));
        if (out)
            std::memcpy(out + static_cast<std::size_t>(done) * d.channels,
                        d.pending.data() + d.pendingPos, n * d.channels * sizeof(std::int16_t));
        d.pendingPos += n * d.channels;
        done += static_cast<int>(n);
    }
    m_position += done;
    return done;
}

bool CAudioDecoder::Seek(std::int64_t frame)
{
    // Reopening from the image is exact for every format and cheap for sound effects and
    // music loops alike.
    Close();
    if (!Open()) {
        Close();
        return false;
    }
    while (m_position < frame) {
        int step = static_cast<int>(std::min<std::int64_t>(frame - m_position, 1 << 16));
        if (Read(nullptr, step) == 0)
            return false;
    }
    return true;
}

bool CAudioDecoder::DecodeAll(const std::uint8_t* data, std::size_t size, int channels,
                              std::size_t maxBytes, std::vector<std::int16_t>& pcm, int& rate,
                              int& outChannels)
{
    CAudioDecoder decoder(data, size, channels);
    return decoder.DecodeAll(maxBytes, pcm, rate, outChannels);
}

bool CAudioDecoder::DecodeAll(std::size_t maxBytes, std::vector<std::int16_t>& pcm, int& rate,
                              int& outChannels)
{
    pcm.clear();
    if (!IsOpen())
        return false;
    rate = GetRate();
    outChannels = GetChannels();
    // One frame past the limit shows a file too long; the buffer never grows beyond that.
    const std::size_t limit = maxBytes / (sizeof(std::int16_t) * outChannels) + 1;
    constexpr std::size_t kChunk = 8192;
    std::size_t total = 0;
    while (total < limit) {
        const std::size_t chunk = std::min(kChunk, limit - total);
        const std::size_t needed = (total + chunk) * outChannels;
        if (needed > pcm.capacity())
            pcm.reserve(std::min(std::max(needed, pcm.capacity() * 2), limit * outChannels));
        pcm.resize(needed);
        const int got = Read(pcm.data() + total * outChannels, static_cast<int>(chunk));
        total += static_cast<std::size_t>(got);
        if (static_cast<std::size_t>(got) < chunk)
            break;
    }
    if (total >= limit) {
        std::vector<std::int16_t>().swap(pcm);
        return false;
    }
    pcm.resize(total * outChannels);
    return total > 0;
}

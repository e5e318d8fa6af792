/*
 * Encodes painted pictures and optional 16-bit stereo sound into an MPEG stream held in a string.
 * EncodeMovie checks the spec and drives one writer: open, then for each picture the sound up to
 * that picture's end followed by the picture itself, then the remaining sound, the draining of the
 * encoders and the trailer. Both encoders pass their packets through one send step to the shared
 * muxer, whose output reaches the string through a write callback. When a step fails, the later
 * ones are skipped and the string is left empty.
 */
#include "platform/video/MovieEncoder.h"

#include <algorithm>
#include <cstring>

#include "platform/ffmpeg/Ffmpeg.h"

namespace {

constexpr int kOutputBufferSize = 4096;
constexpr int kSoundChannels = 2;

// opaque is the output string given to avio_alloc_context. Returning the full size tells the
// library that the whole block was taken.
int WritePacket(void* opaque, uint8_t* buf, int size) {
    static_cast<std::string*>(opaque)->append(reinterpret_cast<const char*>(buf), size_t(size));
    return size;
}

// The muxer and its encoders; every step reports failure with false.
class MovieWriter {
public:
    MovieWriter(const platform::FfmpegApi& api, std::string& out) : av(api), m_out(out) {}

    // Also runs after an Open that stopped halfway, so members may still be null. The I/O context
    // is custom, so freeing the format context does not free it; its buffer has to be released
    // separately, before the context that points to it.
    ~MovieWriter() {
        av.av_frame_free(&m_picture);
        av.av_frame_free(&m_samples);
        av.av_packet_free(&m_packet);
        av.sws_freeContext(m_scaler);
        av.avcodec_free_context(&m_video);
        av.avcodec_free_context(&m_audio);
        if (m_format) av.avformat_free_context(m_format);
        if (m_io) {
            av.av_freep(&m_io->buffer);
            av.avio_context_free(&m_io);
        }
    }

    // The streams must be added before the header is written, and the header before any packet.
    // The sound stream is left out when the spec has no sound.
    bool Open(const MovieSpec& spec) {
        if (av.avformat_alloc_output_context2(&m_format, nullptr, "mpeg", nullptr) < 0 || !m_format) return false;
        auto* buffer = static_cast<unsigned char*>(av.av_malloc(kOutputBufferSize));
        if (!buffer) return false;
        m_io = av.avio_alloc_context(buffer, kOutputBufferSize, 1, &m_out, nullptr, WritePacket, nullptr);
        if (!m_io) {
            // The buffer has no other owner until the I/O context exists.
            av.av_free(buffer);
            return false;
        }
        m_format->pb = m_io;
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
        m_packet = av.av_packet_alloc();
        return m_packet && OpenVideo(spec) && (spec.sound.empty() || OpenAudio(spec)) &&
               av.avformat_write_header(m_format, nullptr) >= 0;
    }

    bool WritePicture(const MovieSpec& spec, int index, std::vector<uint32_t>& pixels) {
        // The buffer is reused between pictures, so it is reset to opaque black; pixels that paint
        // leaves alone do not show the previous picture.
        std::fill(pixels.begin(), pixels.end(), 0xFF000000u);
        spec.paint(index, pixels.data());
        // The encoder may still hold a reference to the last picture's data; this gives the frame
        // its own buffer before it is overwritten.
        if (av.av_frame_make_writable(m_picture) < 0) return false;
        const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(pixels.data())};
        const int strides[1] = {spec.width * 4};
        av.sws_scale(m_scaler, planes, strides, 0, spec.height, m_picture->data, m_picture->linesize);
        // The encoder's time base is one picture, so the index is the time stamp.
        m_picture->pts = index;
        return Send(m_video, m_videoStream, m_picture);
    }

    // Sound up to the given frame of the track (whole codec frames; the last one padded).
    bool WriteSoundUntil(const MovieSpec& spec, size_t untilFrame) {
        if (!m_audio) return true;
        const size_t total = spec.sound.size() / kSoundChannels;
        const size_t frameSize = size_t(m_audio->frame_size);
        // m_soundAt moves by whole codec frames and may pass untilFrame or the total. With 3000
        // sound frames and a codec frame of 1152, blocks start at 0, 1152 and 2304; the last
        // copies 696 frames and fills 456 with silence.
        while (m_soundAt < total && m_soundAt < untilFrame) {
            if (av.av_frame_make_writable(m_samples) < 0) return false;
            auto* dst = reinterpret_cast<int16_t*>(m_samples->data[0]);
            const size_t n = std::min(frameSize, total - m_soundAt);
            std::memcpy(dst, spec.sound.data() + m_soundAt * kSoundChannels, n * kSoundChannels * sizeof(int16_t));
            std::fill(dst + n * kSoundChannels, dst + frameSize * kSoundChannels, int16_t(0));
            m_samples->pts = int64_t(m_soundAt);
            m_soundAt += frameSize;
            if (!Send(m_audio, m_audioStream, m_samples)) return false;
        }
        return true;
    }

    // Both encoders are drained before the trailer, as they may still hold packets. The flush then
    // pushes what is left in the I/O buffer to the string; it returns nothing, hence the comma
    // expression.
    bool Finish() {
        return Send(m_video, m_videoStream, nullptr) && (!m_audio || Send(m_audio, m_audioStream, nullptr)) &&
               av.av_write_trailer(m_format) >= 0 && (av.avio_flush(m_io), true);
    }

private:
    bool OpenVideo(const MovieSpec& spec) {
        const AVCodec* codec = av.avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
        if (!codec || !(m_video = av.avcodec_alloc_context3(codec))) return false;
        m_video->width = spec.width;
        m_video->height = spec.height;
        m_video->pix_fmt = AV_PIX_FMT_YUV420P;
        m_video->time_base = AVRational{1, spec.framesPerSecond};
        m_video->framerate = AVRational{spec.framesPerSecond, 1};
        m_video->bit_rate = 1500000;
        m_video->gop_size = 12;
        // Without B-frames, pictures are coded in display order.
        m_video->max_b_frames = 0;
        if (av.avcodec_open2(m_video, codec, nullptr) < 0) return false;
        m_videoStream = av.avformat_new_stream(m_format, nullptr);
        if (!m_videoStream || av.avcodec_parameters_from_context(m_videoStream->codecpar, m_video) < 0) return false;
        // This is a request: the muxer may choose another time base when it writes the header, so
        // Send reads the stream's value for each packet.
        m_videoStream->time_base = m_video->time_base;
        m_picture = av.av_frame_alloc();
        if (!m_picture) return false;
        m_picture->format = AV_PIX_FMT_YUV420P;
        m_picture->width = spec.width;
        m_picture->height = spec.height;
        m_scaler = av.sws_getContext(spec.width, spec.height, AV_PIX_FMT_BGRA, spec.width, spec.height, AV_PIX_FMT_YUV420P,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
        return m_scaler && av.av_frame_get_buffer(m_picture, 0) >= 0;
    }

    bool OpenAudio(const MovieSpec& spec) {
        const AVCodec* codec = av.avcodec_find_encoder(AV_CODEC_ID_MP2);
        if (!codec || !(m_audio = av.avcodec_alloc_context3(codec))) return false;
        m_audio->sample_fmt = AV_SAMPLE_FMT_S16;
        m_audio->sample_rate = spec.soundRate;
        av.av_channel_layout_default(&m_audio->ch_layout, kSoundChannels);
        m_audio->bit_rate = 128000;
        m_audio->time_base = AVRational{1, spec.soundRate};
        // The sound is cut into blocks of frame_size, and a size of 0 would keep WriteSoundUntil
        // from advancing.
        if (av.avcodec_open2(m_audio, codec, nullptr) < 0 || m_audio->frame_size <= 0) return false;
        m_audioStream = av.avformat_new_stream(m_format, nullptr);
        if (!m_audioStream || av.avcodec_parameters_from_context(m_audioStream->codecpar, m_audio) < 0) return false;
        m_audioStream->time_base = m_audio->time_base;
        m_samples = av.av_frame_alloc();
        if (!m_samples) return false;
        m_samples->format = AV_SAMPLE_FMT_S16;
        m_samples->sample_rate = spec.soundRate;
        m_samples->nb_samples = m_audio->frame_size;
        return av.av_channel_layout_copy(&m_samples->ch_layout, &m_audio->ch_layout) >= 0 &&
               av.av_frame_get_buffer(m_samples, 0) >= 0;
    }

    // Encodes a frame (null drains the encoder) and writes the packets it gives.
    bool Send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
        // Packets are read until the encoder wants more input or has ended, so nothing is left
        // waiting when the next frame is sent.
        if (av.avcodec_send_frame(codec, frame) < 0) return false;
        for (;;) {
            const int rc = av.avcodec_receive_packet(codec, m_packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) return false;
            // For example, picture 3 at 25 frames a second becomes 10800 in a stream that counts
            // 1/90000 seconds.
            av.av_packet_rescale_ts(m_packet, codec->time_base, stream->time_base);
            m_packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves m_packet blank, ready for the next
            // round.
            if (av.av_interleaved_write_frame(m_format, m_packet) < 0) return false;
        }
    }

    const platform::FfmpegApi& av;
    // Belongs to the caller and must outlive the writer, since m_io writes to it.
    std::string& m_out;
    AVFormatContext* m_format = nullptr;
    AVIOContext* m_io = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    // Both streams belong to m_format and are freed with it.
    AVStream* m_videoStream = nullptr;
    AVStream* m_audioStream = nullptr;
    AVFrame* m_picture = nullptr;
    AVFrame* m_samples = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
    size_t m_soundAt = 0;  // sound frames sent
};

// Width and height must be even because YUV420P halves the colour planes in both directions. The
// sound must hold complete left and right pairs, and its rate must be positive even when there is
// no sound.
bool SpecUsable(const MovieSpec& spec) {
    return spec.width > 0 && spec.height > 0 && spec.width % 2 == 0 && spec.height % 2 == 0 && spec.width <= 2048 &&
           spec.height <= 2048 && spec.framesPerSecond > 0 && spec.frameCount > 0 && spec.paint && spec.soundRate > 0 &&
           spec.sound.size() % kSoundChannels == 0;
}

}  // namespace

bool EncodeMovie(const MovieSpec& spec, std::string& out) {
    out.clear();
    const platform::FfmpegApi* api = platform::Ffmpeg();
    if (!SpecUsable(spec) || !api) return false;
    bool ok = false;
    {
        // The inner block destroys the writer, and with it the I/O context that refers to out,
        // before out may be cleared below.
        MovieWriter writer(*api, out);
        std::vector<uint32_t> pixels(size_t(spec.width) * spec.height);
        ok = writer.Open(spec);
        for (int i = 0; ok && i < spec.frameCount; ++i) {
            // The end of picture i in sound frames: at 44100 Hz and 30 pictures a second, 1470 for
            // the first and 2940 for the second. Multiplying before dividing, in 64 bits, keeps
            // rounding from building up.
            const size_t soundUntil = size_t(int64_t(i + 1) * spec.soundRate / spec.framesPerSecond);
            ok = writer.WriteSoundUntil(spec, soundUntil) && writer.WritePicture(spec, i, pixels);
        }
        // The size counts single samples, twice the number of sound frames, so this limit never
        // cuts the track short; the loop stops at its own total.
        ok = ok && writer.WriteSoundUntil(spec, spec.sound.size()) && writer.Finish();
    }
    if (!ok) out.clear();
    return ok;
}

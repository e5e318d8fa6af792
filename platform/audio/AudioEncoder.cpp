/*
 * Builds complete sound files in memory from interleaved 16-bit samples. WAV is written directly,
 * field by field. Ogg Vorbis runs through one encoder object whose calls must come in the order
 * Open, Encode, TakeBytes: opening writes the container header into a memory buffer, encoding adds
 * packets and the trailer, and taking the bytes closes that buffer. A failure at any step returns
 * false, and the destructor frees whatever had been made by then.
 */
#include "platform/audio/AudioEncoder.h"

#include <algorithm>

#include "platform/ffmpeg/Ffmpeg.h"

namespace {

// Low byte first, whatever the machine's byte order: 0x1234 in 2 bytes gives 34 12. Bits above the
// requested bytes are dropped.
void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i)));
    }
}

// The FFmpeg objects of one encoding, freed together.
struct OggEncoder {
    explicit OggEncoder(const platform::FfmpegApi& api) : av(api) {}

    const platform::FfmpegApi& av;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    // Members are initialised in declaration order, so av has to stay declared above these two.
    // Open checks both for null.
    AVFrame* frame = av.av_frame_alloc();
    AVPacket* packet = av.av_packet_alloc();

    ~OggEncoder() {
        av.av_packet_free(&packet);
        av.av_frame_free(&frame);
        av.avcodec_free_context(&codec);
        // avformat_free_context does not free the memory buffer behind pb, so it is closed first.
        // After TakeBytes pb is null and this is skipped.
        if (format != nullptr && format->pb != nullptr) {
            uint8_t* buffer = nullptr;
            av.avio_close_dyn_buf(format->pb, &buffer);
            av.av_free(buffer);
        }
        av.avformat_free_context(format);
    }

    bool Open(int rate, int channels) {
        const AVCodec* vorbis = av.avcodec_find_encoder_by_name("libvorbis");
        const bool experimental = vorbis == nullptr;
        if (experimental) {
            vorbis = av.avcodec_find_encoder(AV_CODEC_ID_VORBIS);
        }
        if (vorbis == nullptr || frame == nullptr || packet == nullptr ||
            av.avformat_alloc_output_context2(&format, nullptr, "ogg", nullptr) < 0 ||
            (stream = av.avformat_new_stream(format, nullptr)) == nullptr ||
            (codec = av.avcodec_alloc_context3(vorbis)) == nullptr) {
            return false;
        }
        codec->sample_rate = rate;
        codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        av.av_channel_layout_default(&codec->ch_layout, channels);
        codec->time_base = AVRational{1, rate};
        codec->bit_rate = 96000;
        if (experimental) {
            // FFmpeg's built-in Vorbis encoder is marked experimental, and avcodec_open2 refuses
            // it without this setting.
            codec->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
        }
        if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
            // Puts the codec's setup data in extradata, where the muxer looks for it; it must be
            // set before the codec is opened.
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        // The same sound gives the same file: no random stream serial number, no version text.
        format->flags |= AVFMT_FLAG_BITEXACT;
        codec->flags |= AV_CODEC_FLAG_BITEXACT;
        // The parameters are copied after opening, because opening is what fills in the extradata
        // and frame size.
        if (av.avcodec_open2(codec, vorbis, nullptr) < 0 || av.avcodec_parameters_from_context(stream->codecpar, codec) < 0) {
            return false;
        }
        // Only a request: avformat_write_header may choose another time base, which is why Send
        // rescales each packet.
        stream->time_base = codec->time_base;
        return av.avio_open_dyn_buf(&format->pb) >= 0 && av.avformat_write_header(format, nullptr) >= 0;
    }

    // Sends one frame (null: the end) and writes every packet that comes out.
    bool Send(const AVFrame* input) {
        if (av.avcodec_send_frame(codec, input) < 0) {
            return false;
        }
        while (true) {
            const int rc = av.avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants more input, EOF that it is fully flushed; both end a
            // successful call.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
                return true;
            }
            if (rc < 0) {
                return false;
            }
            av.av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves the packet blank, ready for the next
            // receive.
            if (av.av_interleaved_write_frame(format, packet) < 0) {
                return false;
            }
        }
    }

    bool Encode(const std::vector<int16_t>& pcm, int channels) {
        // Samples per channel; an incomplete last group is dropped, so 5 stereo values give 2.
        const int frames = static_cast<int>(pcm.size() / static_cast<size_t>(channels));
        // A frame_size of 0 means the encoder takes any length. With 1024, 2500 samples go out as
        // 1024, 1024 and 452.
        const int chunk = codec->frame_size > 0 ? codec->frame_size : 1024;
        for (int start = 0; start < frames; start += chunk) {
            // Drops this reference to the last buffer, which the encoder may still hold, and
            // resets the fields, so they are set again on each pass.
            av.av_frame_unref(frame);
            frame->nb_samples = std::min(chunk, frames - start);
            frame->format = codec->sample_fmt;
            frame->sample_rate = codec->sample_rate;
            if (av.av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout) < 0 || av.av_frame_get_buffer(frame, 0) < 0) {
                return false;
            }
            for (int c = 0; c < channels; ++c) {
                auto* plane = reinterpret_cast<float*>(frame->data[c]);
                for (int i = 0; i < frame->nb_samples; ++i) {
                    // Interleaved to planar, scaled so that -32768 becomes -1.0 and 32767 just
                    // under 1.0.
                    plane[i] = pcm[static_cast<size_t>(start + i) * channels + c] / 32768.0f;
                }
            }
            frame->pts = start;
            if (!Send(frame)) {
                return false;
            }
        }
        // The null frame flushes samples the encoder still holds; their packets must be written
        // before the trailer.
        return Send(nullptr) && av.av_write_trailer(format) >= 0;
    }

    std::string TakeBytes() {
        uint8_t* buffer = nullptr;
        const int size = av.avio_close_dyn_buf(format->pb, &buffer);
        // Closing freed the I/O context, so the pointer is cleared to keep the destructor from
        // closing it again.
        format->pb = nullptr;
        std::string bytes(reinterpret_cast<const char*>(buffer), static_cast<size_t>(std::max(size, 0)));
        av.av_free(buffer);
        return bytes;
    }
};

}  // namespace

std::string EncodeWav(const std::vector<int16_t>& pcm, int rate, int channels) {
    const auto dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::string wav = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36, so 1000
    // samples give 2036.
    PutLe(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);  // PCM
    PutLe(wav, static_cast<uint32_t>(channels), 2);
    PutLe(wav, static_cast<uint32_t>(rate), 4);
    // Bytes per second, then bytes per sample group: 176400 and 4 for 44100 Hz stereo.
    PutLe(wav, static_cast<uint32_t>(rate * channels * 2), 4);
    PutLe(wav, static_cast<uint32_t>(channels * 2), 2);
    PutLe(wav, 16, 2);
    wav += "data";
    PutLe(wav, dataBytes, 4);
    for (int16_t sample : pcm) {
        PutLe(wav, static_cast<uint16_t>(sample), 2);
    }
    return wav;
}

bool EncodeOggVorbis(const std::vector<int16_t>& pcm, int rate, int channels, std::string& out) {
    // Cleared first, so out is empty whenever the result is false.
    out.clear();
    if (channels < 1 || channels > 2 || rate <= 0) {
        return false;
    }
    const platform::FfmpegApi* api = platform::Ffmpeg();
    if (!api) {
        return false;
    }
    OggEncoder encoder(*api);
    if (!encoder.Open(rate, channels) || !encoder.Encode(pcm, channels)) {
        return false;
    }
    out = encoder.TakeBytes();
    return !out.empty();
}

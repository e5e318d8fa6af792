/*
 * Wraps an Opus encoder and decoder for mono voice frames of a fixed length. Coding failures come
 * back as size 0 or false, never as exceptions. Normal decoding and recovery from redundancy share
 * DecodeFrame, which falls back to Conceal, and FillFrame pads whatever came up short. Both Opus
 * objects carry state from frame to frame, so each stream needs its own pair, fed in order.
 */
#include "platform/voice/VoiceCodec.h"

#include <opus/opus.h>

#include <algorithm>
#include <climits>

namespace platform::voice {
namespace {

constexpr int kBitrate = 24000;
constexpr int kComplexity = 5;  // of 10: a fraction of the cost, and speech still sounds alike
constexpr int kExpectedLossPercent = 10;  // makes the encoder add redundancy for the next packet

// True for a full frame; otherwise the rest is silenced. With 200 decoded samples, 200 to 319
// become zero; a negative Opus error clamps to 0 and silences the whole frame.
bool FillFrame(int decoded, int16_t* frame) {
    if (decoded == static_cast<int>(kFrameSamples)) return true;
    std::fill(frame + std::clamp(decoded, 0, static_cast<int>(kFrameSamples)), frame + kFrameSamples, int16_t{0});
    return false;
}

}  // namespace

VoiceEncoder::VoiceEncoder() {
    int error = OPUS_OK;
    m_encoder = opus_encoder_create(kSampleRate, 1, OPUS_APPLICATION_VOIP, &error);
    if (error != OPUS_OK) {
        m_encoder = nullptr;
        return;
    }
    opus_encoder_ctl(m_encoder, OPUS_SET_BITRATE(kBitrate));
    opus_encoder_ctl(m_encoder, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
    opus_encoder_ctl(m_encoder, OPUS_SET_COMPLEXITY(kComplexity));
    opus_encoder_ctl(m_encoder, OPUS_SET_INBAND_FEC(1));
    opus_encoder_ctl(m_encoder, OPUS_SET_PACKET_LOSS_PERC(kExpectedLossPercent));
}

VoiceEncoder::~VoiceEncoder() {
    if (m_encoder != nullptr) opus_encoder_destroy(m_encoder);
}

size_t VoiceEncoder::Encode(const int16_t* frame, uint8_t* out, size_t capacity) {
    if (m_encoder == nullptr || frame == nullptr || out == nullptr) return 0;
    // Opus fits the packet into this limit. Capping it at kCodedLimit keeps a large capacity from
    // yielding a packet that DecodeFrame would refuse.
    const auto limit = static_cast<opus_int32>(std::min<size_t>(capacity, kCodedLimit));
    const opus_int32 size = opus_encode(m_encoder, frame, static_cast<int>(kFrameSamples), out, limit);
    return size > 0 ? static_cast<size_t>(size) : 0;
}

int VoiceEncoder::GetDelay() const {
    opus_int32 lookahead = 0;
    if (m_encoder != nullptr) opus_encoder_ctl(m_encoder, OPUS_GET_LOOKAHEAD(&lookahead));
    return lookahead;
}

VoiceDecoder::VoiceDecoder() {
    int error = OPUS_OK;
    m_decoder = opus_decoder_create(kSampleRate, 1, &error);
    if (error != OPUS_OK) m_decoder = nullptr;
}

VoiceDecoder::~VoiceDecoder() {
    if (m_decoder != nullptr) opus_decoder_destroy(m_decoder);
}

bool VoiceDecoder::Decode(const uint8_t* packet, size_t size, int16_t* frame) { return DecodeFrame(packet, size, frame, false); }

void VoiceDecoder::Conceal(int16_t* frame) {
    // A null packet asks Opus to continue from what it decoded before. Without a decoder the count
    // is 0, so the frame becomes silence.
    const int decoded = m_decoder != nullptr ? opus_decode(m_decoder, nullptr, 0, frame, static_cast<int>(kFrameSamples), 0) : 0;
    FillFrame(decoded, frame);
}

bool VoiceDecoder::Recover(const uint8_t* next, size_t size, int16_t* frame) { return DecodeFrame(next, size, frame, true); }

bool VoiceDecoder::DecodeFrame(const uint8_t* packet, size_t size, int16_t* frame, bool redundancy) {
    // A packet holding other than one frame's samples is refused, not cut.
    if (m_decoder == nullptr || packet == nullptr || size == 0 || size > kCodedLimit ||
        opus_decoder_get_nb_samples(m_decoder, packet, static_cast<opus_int32>(size)) != static_cast<int>(kFrameSamples)) {
        Conceal(frame);
        return false;
    }
    // With the last argument 1, Opus decodes the copy of the preceding frame held in this packet,
    // so Recover must run before Decode of the same packet.
    const int decoded = opus_decode(m_decoder, packet, static_cast<opus_int32>(size), frame, static_cast<int>(kFrameSamples),
                                    redundancy ? 1 : 0);
    if (decoded < 0) {
        Conceal(frame);
        return false;
    }
    return FillFrame(decoded, frame);
}

}  // namespace platform::voice

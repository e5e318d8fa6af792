#pragma once
// Speech coding of voice frames (Opus, tuned for speech). The encoder turns a 20 ms frame into a
// packet of at most kCodedLimit bytes; the decoder turns a packet back into a frame, fills a
// lost frame from what it heard before, or rebuilds a lost frame from the redundancy the
// packet after it carries.
#include <cstddef>
#include <cstdint>

#include "platform/voice/VoiceFormat.h"

struct OpusEncoder;
struct OpusDecoder;

namespace platform::voice {

class VoiceEncoder {
public:
    VoiceEncoder();
    ~VoiceEncoder();
    VoiceEncoder(const VoiceEncoder&) = delete;
    VoiceEncoder& operator=(const VoiceEncoder&) = delete;

    bool IsValid() const { return m_encoder != nullptr; }
    // One frame of kFrameSamples samples into out; the packet's size, or 0 on failure.
    size_t Encode(const int16_t* frame, uint8_t* out, size_t capacity);
    // Samples by which decoded speech lags what was encoded.
    int GetDelay() const;

private:
    OpusEncoder* m_encoder = nullptr;
};

class VoiceDecoder {
public:
    VoiceDecoder();
    ~VoiceDecoder();
    VoiceDecoder(const VoiceDecoder&) = delete;
    VoiceDecoder& operator=(const VoiceDecoder&) = delete;

    bool IsValid() const { return m_decoder != nullptr; }
    // Each writes kFrameSamples samples into frame and is false when the packet is damaged
    // (frame then holds a concealed frame).
    bool Decode(const uint8_t* packet, size_t size, int16_t* frame);
    // A frame in place of one that never came.
    void Conceal(int16_t* frame);
    // The lost frame before next, from the redundancy next carries (concealed when it has none).
    bool Recover(const uint8_t* next, size_t size, int16_t* frame);

private:
    bool DecodeFrame(const uint8_t* packet, size_t size, int16_t* frame, bool redundancy);

    OpusDecoder* m_decoder = nullptr;
};

}  // namespace platform::voice

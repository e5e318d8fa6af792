// Voice chat's work per 20 ms frame: coding a frame of speech, decoding it, and the host
// forwarding one talker's packet to seven listeners.
#include <benchmark/benchmark.h>

#include <cmath>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "game/net/VoicePackets.h"
#include "game/net/YPVoiceServer.h"
#include "game/net/YPlaySession.h"
#include "platform/net/RecordingTransport.h"
#include "platform/voice/VoiceCodec.h"

namespace {

using platform::voice::kFrameSamples;

// Sums a 180 Hz tone and a half-strength 720 Hz one under an envelope that swells from 0 to 1
// three times a second. The sum stays within 1.5, so samples stay within 6000 * 1.5 = 9000 and fit
// int16_t.
std::vector<int16_t> Speechlike(size_t frames) {
    std::vector<int16_t> samples(frames * kFrameSamples);
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / platform::voice::kSampleRate;
        const double envelope = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * 3.0 * t);
        samples[i] = static_cast<int16_t>(6000.0 * envelope *
                                          (std::sin(2.0 * std::numbers::pi * 180.0 * t) + 0.5 * std::sin(2.0 * std::numbers::pi * 720.0 * t)));
    }
    return samples;
}

void BM_VoiceEncodeFrame(benchmark::State& state) {
    const std::vector<int16_t> speech = Speechlike(50);
    platform::voice::VoiceEncoder encoder;
    uint8_t packet[platform::voice::kCodedLimit];
    size_t frame = 0;
    for (auto _ : state) {
        // Fifty frames of 20 ms make one second, in which all three sine waves complete whole
        // cycles, so going from frame 49 back to frame 0 leaves no jump in the signal.
        benchmark::DoNotOptimize(encoder.Encode(speech.data() + (frame++ % 50) * kFrameSamples, packet, sizeof packet));
    }
}
BENCHMARK(BM_VoiceEncodeFrame);

void BM_VoiceDecodeFrame(benchmark::State& state) {
    const std::vector<int16_t> speech = Speechlike(50);
    platform::voice::VoiceEncoder encoder;
    std::vector<std::vector<uint8_t>> packets;
    // Coded before the timed loop, in order and by one encoder, so that only decoding is measured;
    // each packet keeps just the length Encode returned.
    for (size_t i = 0; i < 50; ++i) {
        uint8_t packet[platform::voice::kCodedLimit];
        packets.emplace_back(packet, packet + encoder.Encode(speech.data() + i * kFrameSamples, packet, sizeof packet));
    }
    platform::voice::VoiceDecoder decoder;
    int16_t frame[kFrameSamples];
    size_t n = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& packet = packets[n++ % packets.size()];
        benchmark::DoNotOptimize(decoder.Decode(packet.data(), packet.size(), frame));
    }
}
BENCHMARK(BM_VoiceDecodeFrame);

void BM_VoiceForwardToSeven(benchmark::State& state) {
    // Declared before the session, which is given this very mutex, so that it is destroyed after
    // it.
    std::recursive_mutex lock;
    CYPlaySession session;
    session.Init(lock);
    for (uint32_t id = 1; id <= 8; ++id) session.AddPlayer(id, "p");
    platform::net::RecordingTransport transport;
    transport.keep = false;
    uint64_t now = 0;
    CYPVoiceServer server;
    // The server's clock reads now by reference; the loop moves it on 20 ms per packet, the pace
    // of a real talker.
    server.Init(&transport, &session, [&now] { return now; });
    server.CreateSession();
    VoicePacket packet;
    packet.targets = {0};
    // Filler bytes, not the encoder's output.
    packet.coded.assign(60, 0x5A);
    const std::vector<uint8_t> bytes = EncodeVoicePacket(packet);
    for (auto _ : state) {
        now += 20;
        server.Receive(1, bytes.data(), bytes.size());
    }
    // Averaged per packet received from player 1, so it covers all listeners together.
    state.counters["bytes_sent"] = static_cast<double>(transport.bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VoiceForwardToSeven);

}  // namespace

// Voice chat's handling of network input: the packet decoder (nothing read outside the input,
// what decodes encodes back to the bytes it was read from) and a talker's stream fed with whatever
// decodes, which plays out and stops once nothing more comes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/support/FuzzFolder.h"
#include "game/net/VoiceJitterBuffer.h"
#include "game/net/VoicePackets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<VoicePacket> packet = DecodeVoicePacket(data, size);
    if (packet) {
        const std::vector<uint8_t> bytes = EncodeVoicePacket(*packet);
        FUZZ_CHECK(bytes.size() <= size && std::equal(bytes.begin(), bytes.end(), data));
    }
    // The input cut into packets of one talker: a length byte, a sequence byte, then the bytes.
    CVoiceJitterBuffer stream;
    int16_t frame[platform::voice::kFrameSamples];
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = data[at];
        const uint16_t sequence = static_cast<uint16_t>(data[at + 1] * 3);
        at += 2;
        const size_t taken = length < size - at ? length : size - at;
        stream.Put(sequence, (sequence & 1) != 0, data + at, taken);
        at += taken;
        stream.Next(frame, 0, platform::voice::kFrameSamples);
    }
    // Whatever it holds, a stream left alone plays out into a loudspeaker that has run dry, and stops.
    for (int i = 0; i < 64; ++i) stream.Next(frame, 0, platform::voice::kFrameSamples);
    FUZZ_CHECK(!stream.IsActive());
    return 0;
}

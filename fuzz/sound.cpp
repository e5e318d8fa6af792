// Sound decoding (WAV, MP3, Ogg Vorbis): damaged files decode or fail without reading outside
// the image or allocating without bound; the whole-file decode and the streaming reads give
// the same samples.
//
// Input: one byte (bit 0: force mono; bits 1-7: the streaming read size), then the file.
#include "fuzz/support/FuzzFolder.h"
#include "platform/audio/AudioDecoder.h"

#include <cstdint>
#include <vector>

namespace {

// Far more than a fuzzed file may decode to; what lies beyond is not compared.
constexpr std::int64_t kMaxFrames = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const int channels = data[0] & 1;
    const int readFrames = 1 + (data[0] >> 1) * 37;
    const uint8_t* file = data + 1;
    const size_t fileSize = size - 1;

    std::vector<std::int16_t> whole;
    int rate = 0;
    int wholeChannels = 0;
    const bool decoded = CAudioDecoder::DecodeAll(file, fileSize, channels, size_t(kMaxFrames) * sizeof(std::int16_t),
                                                  whole, rate, wholeChannels);

    CAudioDecoder stream(file, fileSize, channels);
    if (!stream.IsOpen()) {
        FUZZ_CHECK(!decoded);
        return 0;
    }
    FUZZ_CHECK(stream.GetChannels() >= 1 && stream.GetChannels() <= 2);
    FUZZ_CHECK(channels == 0 || stream.GetChannels() == 1);
    std::vector<std::int16_t> streamed;
    std::vector<std::int16_t> chunk(static_cast<size_t>(readFrames) * stream.GetChannels());
    for (int got; static_cast<std::int64_t>(streamed.size()) <= kMaxFrames * stream.GetChannels() &&
                  (got = stream.Read(chunk.data(), readFrames)) > 0;) {
        FUZZ_CHECK(got <= readFrames);
        streamed.insert(streamed.end(), chunk.begin(), chunk.begin() + got * stream.GetChannels());
    }
    FUZZ_CHECK(stream.GetPosition() * stream.GetChannels() == static_cast<std::int64_t>(streamed.size()));
    if (decoded) {
        FUZZ_CHECK(rate == stream.GetRate() && wholeChannels == stream.GetChannels());
        FUZZ_CHECK(whole == streamed);
    }

    // Back to a frame in the middle: reading on gives what the first pass gave there.
    const std::int64_t frames = stream.GetPosition();
    if (frames > 1 && stream.Seek(frames / 2)) {
        FUZZ_CHECK(stream.GetPosition() == frames / 2);
        std::int16_t first[2] = {};
        if (stream.Read(first, 1) == 1) {
            const size_t at = static_cast<size_t>(frames / 2) * stream.GetChannels();
            FUZZ_CHECK(first[0] == streamed[at]);
        }
    }
    return 0;
}

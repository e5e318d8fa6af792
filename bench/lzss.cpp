// LZSS decoding throughput, in bytes of decoded output per second.
#include "engine/core/Lzss.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

namespace {

// A 512x512 32-bit picture with flat areas, gradients and some noise, like the packs' images.
std::string Picture() {
    // The fixed seed gives the same picture on every run, which keeps the speed and the ratio
    // comparable.
    std::mt19937 random(11);
    std::string out;
    out.reserve(512 * 512 * 4);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            // Tiles of 64 x 64 pixels, flat where the tile's column and row add up to a multiple
            // of 3.
            bool flat = (x / 64 + y / 64) % 3 == 0;
            unsigned char noise = static_cast<unsigned char>(random() & 0x07);
            // The cast keeps the low byte: x = 511 with noise 7 gives 255 + 7 = 262, stored as 6.
            out.push_back(static_cast<char>(flat ? 0x20 : x / 2 + noise));
            out.push_back(static_cast<char>(flat ? 0x40 : y / 2));
            out.push_back(static_cast<char>(flat ? 0x60 : (x + y) / 4 + noise));
            out.push_back(static_cast<char>(0xFF));
        }
    }
    return out;
}

// Text like the data lists.
std::string ListText() {
    std::string out;
    for (int i = 0; out.size() < (1 << 20); ++i) {
        out += "Unit " + std::to_string(i) + " : speed " + std::to_string(i * 37 % 1000) +
               " armour (" + std::to_string(i % 7) + ") file MapMode" + std::to_string(i % 40) +
               ".tga\r\n";
    }
    return out;
}

void DecodeBenchmark(benchmark::State& state, const std::string& input) {
    CLzss encoder;
    char* code = nullptr;
    unsigned codeSize = 0;
    const unsigned length = static_cast<unsigned>(input.size());
    if (encoder.Encode(input.data(), &code, length, &codeSize, true) != CLzss::kOk) {
        state.SkipWithError("input does not compress");
        return;
    }
    // Encode handed back the buffer through code; from here it is freed with delete[] on every way
    // out.
    std::unique_ptr<char[]> owned(code);
    std::unique_ptr<char[]> output(new char[length]);
    auto decoder = std::make_unique<CLzss>();
    for (auto _ : state) {
        // Decode takes the address of the pointer, so it gets a fresh copy each time and output
        // keeps ownership.
        char* target = output.get();
        int result = decoder->Decode(code, codeSize, &target, length, false);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
    // Coded size over decoded size: 0.25 would mean a quarter of the input, so lower is tighter.
    state.counters["ratio"] = static_cast<double>(codeSize) / length;
}

void BM_LzssDecodePicture(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles the
    // iteration count; the input is built only once.
    static const std::string input = Picture();
    DecodeBenchmark(state, input);
}

void BM_LzssDecodeText(benchmark::State& state) {
    static const std::string input = ListText();
    DecodeBenchmark(state, input);
}

void BM_LzssEncodePicture(benchmark::State& state) {
    static const std::string input = Picture();
    auto encoder = std::make_unique<CLzss>();
    unsigned codeSize = 0;
    for (auto _ : state) {
        // No output pointer is passed, so the size is all that comes back.
        int result = encoder->Encode(input.data(), nullptr, static_cast<unsigned>(input.size()),
                                     &codeSize, false);
        benchmark::DoNotOptimize(result);
    }
    // The rate counts input bytes, 512 * 512 * 4 = 1048576 an iteration, not coded ones.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * input.size());
}

}  // namespace

BENCHMARK(BM_LzssDecodePicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzssDecodeText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzssEncodePicture)->Unit(benchmark::kMillisecond);

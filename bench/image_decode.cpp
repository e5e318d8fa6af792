// Image decoding and mip work at load time: 512 x 512 images in each file format, the
// box-filtered mip chain and DXT coding of a level.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/d3dx/Dxt.h"
#include "platform/d3dx/Image.h"
#include "platform/d3dx/MipChain.h"
#include "tests/platform/d3dx/ImageFiles.h"

using namespace imagefiles;

namespace {

constexpr uint32_t kSide = 512;

// A checkerboard of 16-pixel squares: pixel (0, 0) is 0xFFE0E0E0 and (16, 0) is 0xFF3060C0. Rows
// therefore consist of runs of 16 equal pixels, and each 4 x 4 DXT block holds a single colour.
std::vector<uint32_t> Pattern() {
    std::vector<uint32_t> pixels(kSide * kSide);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) pixels[y * kSide + x] = ((x / 16 + y / 16) & 1) ? 0xFF3060C0 : 0xFFE0E0E0;
    return pixels;
}

// Any kind other than "bmp" and "tga" yields a DXT5 DDS file.
std::string File(const std::string& kind) {
    std::vector<uint32_t> pixels = Pattern();
    if (kind == "bmp") {
        // A 24-bit image has no room for alpha, so the top byte is cleared.
        for (uint32_t& p : pixels) p &= 0xFFFFFF;
        return MakeBmp({int32_t(kSide), int32_t(kSide), 24, pixels});
    }
    if (kind == "tga") return MakeTga({10, uint16_t(kSide), uint16_t(kSide), 32, 0x08, pixels});
    DdsSpec dds;
    dds.width = dds.height = kSide;
    dds.fourCC = FourCC("DXT5");
    dds.mipCount = 1;
    // DXT5 takes 16 bytes per 4 x 4 block, so the one level needs 128 * 128 * 16 = 262144 bytes.
    // The buffer must have its full size before the encoder writes into it.
    dds.data.resize(d3dx::DxtLevelBytes(gfx::D3DFMT_DXT5, kSide, kSide));
    d3dx::EncodeDxtLevel(gfx::D3DFMT_DXT5, pixels.data(), kSide, kSide, reinterpret_cast<uint8_t*>(dds.data.data()));
    return MakeDds(dds);
}

void Decode(benchmark::State& state, const std::string& kind) {
    std::string file = File(kind);
    for (auto _ : state) {
        d3dx::Image image;
        benchmark::DoNotOptimize(d3dx::DecodeImage(file.data(), file.size(), &image));
    }
    // Counts decoded 32-bit pixels, 1 MiB an iteration, rather than file bytes, so that the rates
    // of the formats can be compared.
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

void BM_DecodeBmp24(benchmark::State& state) { Decode(state, "bmp"); }
void BM_DecodeTgaRunLength(benchmark::State& state) { Decode(state, "tga"); }
void BM_DecodeDdsDxt5(benchmark::State& state) { Decode(state, "dds"); }

void BM_MipChain(benchmark::State& state) {
    d3dx::ImageLevel base = d3dx::Image::MakeLevel(kSide, kSide);
    std::vector<uint32_t> pixels = Pattern();
    std::copy(pixels.begin(), pixels.end(), base.Pixels());
    for (auto _ : state) {
        // The loop below replaces level at each step, so every iteration starts again from base,
        // and that start is timed too. Going from 512 to 1 takes nine halvings.
        d3dx::ImageLevel level = base;
        while (level.width > 1 || level.height > 1) level = d3dx::DownsampleBox(level);
        benchmark::DoNotOptimize(level.bytes.data());
    }
}

void BM_EncodeDxt1(benchmark::State& state) {
    std::vector<uint32_t> pixels = Pattern();
    // Allocated once outside the loop, so only the coding is timed. DXT1 needs 8 bytes a block,
    // 131072 in all.
    std::vector<uint8_t> blocks(d3dx::DxtLevelBytes(gfx::D3DFMT_DXT1, kSide, kSide));
    for (auto _ : state) {
        d3dx::EncodeDxtLevel(gfx::D3DFMT_DXT1, pixels.data(), kSide, kSide, blocks.data());
        benchmark::DoNotOptimize(blocks.data());
    }
}

}  // namespace

BENCHMARK(BM_DecodeBmp24);
BENCHMARK(BM_DecodeTgaRunLength);
BENCHMARK(BM_DecodeDdsDxt5);
BENCHMARK(BM_MipChain);
BENCHMARK(BM_EncodeDxt1);

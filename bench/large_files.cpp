// Time and peak memory of the largest ordinary inputs of the texture and .X loaders: images of
// 8192 x 8192 in each format, stretched to a device of 4096 texels a side, a .X mesh of
// one-digit values filling the largest body, and compressed .X files whose bodies of that size
// hold the densest tokens. "peak_MB" is the process's largest resident size so far: run one
// benchmark a process (--benchmark_filter) to read each alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "platform/d3dx/TextureFunctions.h"
#include "platform/d3dx/XFile.h"
#include "platform/d3dx/XFileTokens.h"
#include "platform/gfx/Texture.h"
#include "tests/platform/d3dx/LargeImages.h"
#include "tests/platform/d3dx/RecordingDevice.h"
#include "tests/platform/d3dx/XFileForms.h"

namespace {

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

std::string Image(int kind) {
    using namespace largeimages;
    switch (kind) {
    case 0: return FlatPng(8192, 8192, 0xFF20A040);
    case 1: return FlatJpeg(8192, 8192, 0x808080);
    case 2: return FlatTga(8192, 8192, 0xFF3366CC);
    default: return FlatDxt1Dds(8192, 8192, 0xF800);
    }
}

// 0: PNG, 1: JPEG, 2: TGA, 3: DXT1 DDS; each loaded with its whole mip chain.
void BM_LargestImage(benchmark::State& state) {
    const std::string file = Image(int(state.range(0)));
    gfx::AdapterConfig adapter = gfx::StandardAdapterConfig(1024, 768);
    adapter.caps.MaxTextureWidth = adapter.caps.MaxTextureHeight = 4096;
    adapter.textureMemory = 1ull << 30;
    gfx::RecordingBackend::Record record;
    gfx::Direct3D* d3d = nullptr;
    gfx::Device* device = CreateRecordingDevice(adapter, &record, &d3d);
    for (auto _ : state) {
        gfx::Texture* texture = nullptr;
        if (gfx::FAILED(d3dx::D3DXCreateTextureFromFileInMemoryEx(
                device, file.data(), uint32_t(file.size()), d3dx::D3DX_DEFAULT, d3dx::D3DX_DEFAULT, d3dx::D3DX_DEFAULT,
                0, gfx::D3DFMT_UNKNOWN, gfx::D3DPOOL_MANAGED, d3dx::D3DX_FILTER_LINEAR, d3dx::D3DX_DEFAULT, 0, nullptr,
                nullptr, &texture))) {
            state.SkipWithError("refused");
            break;
        }
        texture->Release();
    }
    state.counters["peak_MB"] = PeakMegabytes();
    if (device) device->Release();
    if (d3d) d3d->Release();
    gfx::SetAdapterOverride(std::nullopt);
    gfx::SetBackendOverride(nullptr);
}
BENCHMARK(BM_LargestImage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

// The header, then `unit` repeated to fill the largest body.
std::string Body(const std::string& header, const std::string& unit) {
    std::string text = header;
    text.reserve(16 + d3dx::XFileTokenizer::kMaxBodyBytes);
    while (text.size() + unit.size() <= 16 + d3dx::XFileTokenizer::kMaxBodyBytes) text += unit;
    return text;
}

// 0: the dense mesh as text; compressed: 1 the dense mesh, 2 ';', 3 "1 ", 4 "1;" (one token a byte),
// 5 a mesh whose vertex count claims every token, then "1;" to the end.
void BM_LargestXBody(benchmark::State& state) {
    const int kind = int(state.range(0));
    const std::string header = "xof 0303txt 0032";
    size_t faces = 0;
    const std::string dense = kind < 2 ? xfileforms::DenseMesh(16 + d3dx::XFileTokenizer::kMaxBodyBytes, &faces) : "";
    const std::string file = kind == 0   ? dense
                             : kind == 1 ? xfileforms::Compressed(dense)
                             : kind == 2 ? xfileforms::Compressed(Body(header, ";"))
                             : kind == 3 ? xfileforms::Compressed(Body(header, "1 "))
                             : kind == 4 ? xfileforms::Compressed(Body(header, "1;"))
                                         : xfileforms::Compressed(Body(header + "Mesh Claim { 22369600;", "1;"));
    state.counters["file_KB"] = double(file.size()) / 1024.0;
    for (auto _ : state) {
        d3dx::XFileScene scene;
        state.counters["read"] = d3dx::ReadXFile(file.data(), file.size(), &scene) ? 1 : 0;
    }
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_LargestXBody)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

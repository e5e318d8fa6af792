// Cost of building a skinned model from a .X file already in memory, without a device: a grid
// of 48 x 48 quads with normals and texture coordinates, moved by 24 bones (two per vertex),
// read from its text, then split by normal, converted to indexed, blended vertices and built.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/render/Model.h"
#include "platform/d3dx/XFile.h"

namespace {

constexpr int kSide = 48;
constexpr int kBones = 24;

std::string Number(double v) { return std::to_string(v); }

int VertexIndex(int x, int z) { return z * (kSide + 1) + x; }

// Column x of the grid belongs to bone x / 2 and to its right neighbour, with half weight each.
std::string SkinnedGrid() {
    const int vertices = (kSide + 1) * (kSide + 1);
    std::string x = "xof 0303txt 0032\nFrame Root {\n";
    for (int b = 0; b < kBones; ++b) x += " Frame Bone" + std::to_string(b) + " { }\n";
    x += " Mesh Grid {\n  " + std::to_string(vertices) + ";\n";
    for (int z = 0; z <= kSide; ++z)
        for (int c = 0; c <= kSide; ++c)
            x += "  " + Number(c) + "; 0.0; " + Number(z) + ";" + (VertexIndex(c, z) + 1 == vertices ? ";\n" : ",\n");
    x += "  " + std::to_string(kSide * kSide) + ";\n";
    std::string normals = "  MeshNormals {\n   1;\n   0.0; 1.0; 0.0;;\n   " + std::to_string(kSide * kSide) + ";\n";
    for (int z = 0; z < kSide; ++z)
        for (int c = 0; c < kSide; ++c) {
            bool last = z + 1 == kSide && c + 1 == kSide;
            x += "  4; " + std::to_string(VertexIndex(c, z)) + ", " + std::to_string(VertexIndex(c, z + 1)) + ", " +
                 std::to_string(VertexIndex(c + 1, z + 1)) + ", " + std::to_string(VertexIndex(c + 1, z)) +
                 (last ? ";;\n" : ";,\n");
            normals += std::string("   4; 0, 0, 0, 0;") + (last ? ";\n" : ",\n");
        }
    x += normals + "  }\n  MeshTextureCoords {\n   " + std::to_string(vertices) + ";\n";
    for (int v = 0; v < vertices; ++v) x += std::string("   0.5; 0.5;") + (v + 1 == vertices ? ";\n" : ",\n");
    x += "  }\n";
    for (int b = 0; b < kBones; ++b) {
        std::string list, weights;
        int count = 0;
        for (int z = 0; z <= kSide; ++z)
            for (int c = 0; c <= kSide; ++c) {
                if (c / 2 != b && (c / 2 + 1) % kBones != b) continue;
                list += (count ? ", " : "") + std::to_string(VertexIndex(c, z));
                weights += (count ? ", " : "") + std::string("0.5");
                ++count;
            }
        x += "  SkinWeights {\n   \"Bone" + std::to_string(b) + "\";\n   " + std::to_string(count) + ";\n   " + list +
             ";\n   " + weights +
             ";\n   1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0;;\n  }\n";
    }
    return x + " }\n}\n";
}

void BM_SkinnedXModelFromMemory(benchmark::State& state) {
    const std::string file = SkinnedGrid();
    for (auto _ : state) {
        d3dx::XFileScene scene;
        if (!d3dx::ReadXFile(file.data(), file.size(), &scene)) {
            state.SkipWithError("the grid does not read");
            return;
        }
        auto* model = new CModel(nullptr);
        bool built = model->BuildFromXFile(scene);
        benchmark::DoNotOptimize(built);
        model->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_SkinnedXModelFromMemory)->Unit(benchmark::kMillisecond);

}  // namespace

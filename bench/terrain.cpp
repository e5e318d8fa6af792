// The terrain: building a 1024-sample map (time, and the memory it keeps), and one frame of
// the whole terrain in view on the OpenGL backend at 800x600 (run it pinned to two cores, with
// LP_NUM_THREADS=2 for llvmpipe, to compare with the game's target of 60 frames per second).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include <unistd.h>

#include "apps/mkdata/WorldSteps.h"
#include "engine/core/MathTable.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/LandScape.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/RenderHost.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/HiddenGlWindow.h"

// Live heap bytes, counted by the replaced allocation functions below.
static std::atomic<long long> g_liveBytes{0};

void* operator new(std::size_t size) {
    auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block) throw std::bad_alloc();
    *block = size;
    g_liveBytes += static_cast<long long>(size);
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

// The block came from malloc in operator new above (the compiler cannot see the pairing).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    if (!p) return;
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - sizeof(std::max_align_t));
    g_liveBytes -= static_cast<long long>(*block);
    std::free(block);
}
#pragma GCC diagnostic pop

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr int kSide = 1024;

// The sample scenery of a 1024-sample terrain in a program folder of its own.
class Scenery {
public:
    Scenery() {
        m_folder = std::filesystem::temp_directory_path() / ("gm_bench_terrain_" + std::to_string(::getpid()));
        m_ready = WriteMapScenery(m_folder / "Map", kSide);
        platform::SetProgramFolder(m_folder);
    }
    ~Scenery() {
        platform::SetProgramFolder({});
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    bool Ready() const { return m_ready; }

    static LandScapeDesc Desc() {
        LandScapeDesc desc;
        std::strcpy(desc.heightMap, "Map\\Landscape\\Heightmap.raw");
        std::strcpy(desc.tilePrefix, "Map\\Landscape\\T");
        std::strcpy(desc.detailTexture, "Map\\Landscape\\Detail.dds");
        desc.heightScale = 153.0f;
        return desc;
    }

private:
    std::filesystem::path m_folder;
    bool m_ready = false;
};

// Building without a device: the height grid, 256 patch meshes, both quadtrees.
void BM_TerrainBuild1024(benchmark::State& state) {
    Scenery scenery;
    if (!scenery.Ready()) {
        state.SkipWithError("the scenery could not be written");
        return;
    }
    CModelMgr models(nullptr);
    const LandScapeDesc desc = Scenery::Desc();
    long long kept = 0;
    for (auto _ : state) {
        const long long before = g_liveBytes;
        CLandScape* land = models.CreateLandScape(desc);
        kept = g_liveBytes - before;
        benchmark::DoNotOptimize(land);
        state.PauseTiming();
        if (land) land->Release();
        state.ResumeTiming();
    }
    state.counters["kept_MiB"] = double(kept) / (1024.0 * 1024.0);
}
BENCHMARK(BM_TerrainBuild1024)->Unit(benchmark::kMillisecond);

// One frame, the whole terrain in view: clear, draw every patch with its tile and detail
// texture, present.
void BM_TerrainFrame1024(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Scenery scenery;
    gfx::HiddenGlWindow window(800, 600);
    if (!scenery.Ready() || !window.Get()) {
        state.SkipWithError("no OpenGL window or no scenery");
        return;
    }
    RenderHost::UseWindow(window.Get());
    {
        InitMathTables();
        CY3DVisualContext context;
        VisualContextDesc desc;
        desc.fullScreen = 1;
        desc.backBufferCount = 1;
        desc.resolution = 1;
        desc.screen32 = 1;
        desc.texture32 = 1;
        desc.depthMode = 3;
        CLandScape* land = nullptr;
        CCamera* camera = nullptr;
        if (context.Initialize(&desc) && (land = context.GetModelMgr()->CreateLandScape(Scenery::Desc()))) {
            camera = context.GetCameraMgr()->CreateCamera();
            camera->SetPerspective(60, 1.0f, 10000.0f, 0);
            CVector3 eye(2048.0f, 2600.0f, -900.0f), target(2048.0f, 0.0f, 1900.0f);
            camera->LookAt(&eye, &target, nullptr);
            camera->Update();
            context.GetCameraMgr()->SetCamera(camera);
            land->UpdateMatrix();
            for (auto _ : state) {
                context.BeginRender();
                context.ClearScreen();
                context.ClearZBuffer();
                land->Draw();
                context.EndRender();
                context.Present();
            }
            state.counters["patches"] = land->GetVisiblePatchCount();
            state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
            camera->Release();
            land->Release();
        } else {
            state.SkipWithError("the render context or the terrain could not be made");
        }
    }
    RenderHost::UseWindow(nullptr);
}
BENCHMARK(BM_TerrainFrame1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Cost of rebuilding a mesh the size of a terrain patch (65 x 65 vertices, 8192 triangles):
// UpdateBuffer with its generated vertex shader, as every fog or lighting switch does for each
// patch at map load, and baking software lighting into its vertex colours.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/MathTable.h"
#include "engine/core/Matrix.h"
#include "engine/render/Light.h"
#include "engine/render/LightMgr.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderHost.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/gfx/HiddenGlWindow.h"

namespace {

// Indices are 16 bits wide, so a side can be at most 256 vertices, where the last index is 256 *
// 256 - 1 = 65535.
constexpr int kSide = 65;

// Holds the window and the context drawn on it for one benchmark. When either cannot be made,
// context stays null, and that is the one thing callers must check before use.
struct ContextOnWindow {
    ContextOnWindow() {
        // The final 0 keeps a driver already chosen in the environment. It has to be set before
        // the window is created.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        InitMathTables();
        window = std::make_unique<gfx::HiddenGlWindow>(320, 240);
        if (!window->Get()) return;
        RenderHost::UseWindow(window->Get());
        context = std::make_unique<CY3DVisualContext>();
        VisualContextDesc desc;
        desc.fullScreen = 0;
        desc.backBufferCount = 1;
        desc.screen32 = 1;
        desc.texture32 = 1;
        desc.depthMode = 3;
        if (!context->Initialize(&desc)) context.reset();
    }
    ~ContextOnWindow() {
        // The context goes first, while its window still exists, then the host lets go of the
        // window. The window itself is destroyed after this body, with the members.
        context.reset();
        RenderHost::UseWindow(nullptr);
    }
    std::unique_ptr<gfx::HiddenGlWindow> window;
    std::unique_ptr<CY3DVisualContext> context;
};

// The caller owns the returned mesh and must Release it before the context it was made with goes
// away.
CMesh* Patch(CY3DVisualContext* context, uint32_t kinds) {
    std::vector<MeshVertex> vertices(kSide * kSide);
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x) {
            MeshVertex& v = vertices[size_t(z * kSide + x)];
            v.position[0] = float(x) * 4.0f;
            // The remainder gives uneven heights from 0 to 10 that are the same in every run: x =
            // 2, z = 0 gives 14 % 11 = 3.
            v.position[1] = float((x * 7 + z * 3) % 11);
            v.position[2] = float(z) * 4.0f;
            v.normal[1] = 1.0f;
            v.diffuse = 0xFFFFFFFF;
        }
    std::vector<uint16_t> indices;
    for (int z = 0; z + 1 < kSide; ++z)
        for (int x = 0; x + 1 < kSide; ++x) {
            auto at = [](int cx, int cz) { return uint16_t(cz * kSide + cx); };
            // Two triangles share the diagonal of each quad. The first quad gives 0, 65, 1 and 1,
            // 65, 66.
            for (uint16_t i : {at(x, z), at(x, z + 1), at(x + 1, z), at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)})
                indices.push_back(i);
        }
    CMesh* mesh = new CMesh(context);
    mesh->SetVertices(std::move(vertices), std::move(indices));
    mesh->SetVertexKinds(kinds);
    return mesh;
}

void BM_MeshUpdateBuffer(benchmark::State& state) {
    ContextOnWindow c;
    if (!c.context) {
        state.SkipWithError("no render context");
        return;
    }
    // The benchmark's argument is the vertex kind, so each Arg below times a separate mesh.
    CMesh* mesh = Patch(c.context.get(), uint32_t(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(mesh->UpdateBuffer());
    mesh->Release();
}
BENCHMARK(BM_MeshUpdateBuffer)->Arg(CMesh::FIELD_VERTEX)->Arg(CMesh::BASIC_VERTEX)->Unit(benchmark::kMicrosecond);

void BM_SoftwareLighting(benchmark::State& state) {
    ContextOnWindow c;
    if (!c.context) {
        state.SkipWithError("no render context");
        return;
    }
    LightMgr* lights = c.context->GetLightMgr();
    lights->SetShadeFloor(0.5f);
    // The two lights differ only in direction, (0, -1, 0.5) and (0.3, -1, 0.5), and are set up
    // before the loop so that only the baking is timed.
    for (int i = 0; i < 2; ++i) {
        CLight* light = lights->CreateLight(3);
        CVector3 direction(0.3f * float(i), -1.0f, 0.5f);
        light->SetDirection(&direction);
        const float colour[4] = {0.8f, 0.8f, 0.7f, 1.0f};
        light->SetDiffuse(colour);
        light->SetEnable(1);
    }
    CMesh* mesh = Patch(c.context.get(), CMesh::BASIC_VERTEX);
    CMatrix world;
    world.Identity();
    for (auto _ : state) mesh->ApplySoftwareLighting(world);
    mesh->Release();
}
BENCHMARK(BM_SoftwareLighting)->Unit(benchmark::kMicrosecond);

}  // namespace

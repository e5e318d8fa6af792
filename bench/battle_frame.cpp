// A full battle frame of the first campaign mission on the sample game: the scene's drawing
// (terrain, sky, units, map objects, overlays) on the OpenGL backend at 800x600, and the whole
// frame of a world step and its drawing. Run it pinned to two cores, with LP_NUM_THREADS=2 for
// llvmpipe, to compare with the game's target of 60 frames per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/DirectInput.h"
#include "engine/core/MathTable.h"
#include "engine/render/RenderHost.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleScene.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/HiddenGlWindow.h"

namespace {

// Steps run before measuring, so that the units have moved off their start.
constexpr int kWarmUpSteps = 120;

// The scene of the first campaign mission on a hidden 800x600 window.
class BattleFrame {
public:
    BattleFrame() : m_window(800, 600) {
        platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
        if (!m_window.Get()) return;
        RenderHost::UseWindow(m_window.Get());
        InitMathTables();
        m_context = std::make_unique<CY3DVisualContext>();
        const VisualContextDesc desc = GameVisualContextDesc();
        if (!m_context->Initialize(&desc)) return;
        m_scene = std::make_unique<CBattleScene>(m_context.get(), nullptr, &m_input, nullptr, nullptr, ".");
        if (!m_scene->StartSingle(CBattleScene::kPlay) || !m_scene->GetWorld()) return;
        for (int i = 0; i < kWarmUpSteps; ++i) m_scene->Update();
        m_ready = true;
    }
    ~BattleFrame() {
        m_scene.reset();
        m_context.reset();
        RenderHost::UseWindow(nullptr);
        ReleaseMathTables();
        platform::SetProgramFolder({});
    }

    bool Ready() const { return m_ready; }
    void Step() { m_scene->Update(); }
    void Draw() {
        m_scene->Render();
        m_context->Present();
    }

private:
    gfx::HiddenGlWindow m_window;
    std::unique_ptr<CY3DVisualContext> m_context;
    CDirectInput m_input;
    std::unique_ptr<CBattleScene> m_scene;
    bool m_ready = false;
};

void Measure(benchmark::State& state, bool step) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    BattleFrame frame;
    if (!frame.Ready()) {
        state.SkipWithError("no OpenGL window or the battle could not be built");
        return;
    }
    for (auto _ : state) {
        if (step) frame.Step();
        frame.Draw();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BattleSceneDraw(benchmark::State& state) { Measure(state, false); }
BENCHMARK(BM_BattleSceneDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BattleFrame(benchmark::State& state) { Measure(state, true); }
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

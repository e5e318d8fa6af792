// A full battle frame of sample missions (the first one of a new game, the first of the
// campaign and the town one): the scene's drawing (terrain, sky, units, map objects, overlays)
// on the OpenGL backend at 800x600, and the whole frame of a world step and its drawing. Run it
// pinned to two cores, with LP_NUM_THREADS=2 for llvmpipe, to compare with the game's target of
// 60 frames per second.
// "Time" is the wall time of a frame, "CPU" the time of every thread of the process (the
// rasteriser's too): on a busy machine half the CPU time tells better what two cores of
// their own would take.
// Before measuring, the frame is drawn once in the plain order and once with the quicker
// drawing the game uses; "differing_pixels" counts the pixels whose colour differs and
// "max_difference" is the largest difference of one colour channel (out of 255).
// With GM_BATTLE_FRAME_SHOTS=FOLDER both pictures are written there as
// battle-frame-MISSION-plain.bmp and battle-frame-MISSION-quick.bmp.
// BM_BattleWalk plays a scripted walk from the battle's first frame on (forward, turning one
// way and then the other, for ten seconds of mission time) and gives the worst frame of it,
// step and drawing together: "worst_frame_ms", and "frames_over_50ms", the frames that missed
// the 50 ms every battle frame must stay under (the first frames meet what the renderer had
// not seen before: textures, shading programs for new combinations of states).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <memory>
#include <vector>

#include "engine/core/DirectInput.h"
#include "engine/core/MathTable.h"
#include "engine/render/RenderHost.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/d3dx/BmpWriter.h"
#include "game/battle/BattleScene.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/HiddenGlWindow.h"
#include "platform/input/KeyCodes.h"

namespace {

// Steps run before measuring, so that the units have moved off their start.
constexpr int kWarmUpSteps = 120;

// The scene on a mission of the mission list's first section.
class MissionScene : public CBattleScene {
public:
    MissionScene(CY3DVisualContext* visual, CDirectInput* input, int32_t mission)
        : CBattleScene(visual, nullptr, input, nullptr, nullptr, "."), m_mission(mission) {}

protected:
    CBattleWorld* BuildWorld(int32_t, int32_t, const SquadSetup* setups) override {
        return CBattleScene::BuildWorld(0, m_mission, setups);
    }

private:
    int32_t m_mission;
};

// The back buffer's pixels as 0xXXRRGGBB, row by row; empty when it cannot be read.
std::vector<uint32_t> ReadBackBuffer(gfx::Device& device) {
    std::vector<uint32_t> pixels;
    gfx::Surface* back = nullptr;
    if (gfx::FAILED(device.GetBackBuffer(0, 0, gfx::D3DBACKBUFFER_TYPE_MONO, &back))) return pixels;
    gfx::D3DLOCKED_RECT locked;
    if (gfx::SUCCEEDED(back->LockRect(&locked, nullptr, gfx::D3DLOCK_READONLY))) {
        const uint32_t width = back->GetWidth(), height = back->GetHeight();
        pixels.resize(size_t(width) * height);
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(&pixels[size_t(y) * width], static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch,
                        size_t(width) * 4);
        back->UnlockRect();
    }
    back->Release();
    return pixels;
}

struct PictureDifference {
    int64_t pixels = 0;      // pixels whose colour differs
    int32_t largest = 0;     // largest difference of a colour channel
    bool comparable = false; // both pictures were read and have the same size
};

PictureDifference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    PictureDifference d;
    d.comparable = !a.empty() && a.size() == b.size();
    if (!d.comparable) return d;
    for (size_t i = 0; i < a.size(); ++i) {
        if (((a[i] ^ b[i]) & 0xFFFFFF) == 0) continue;
        ++d.pixels;
        for (int shift : {0, 8, 16}) {
            const int32_t ca = int32_t(a[i] >> shift & 0xFF), cb = int32_t(b[i] >> shift & 0xFF);
            d.largest = std::max(d.largest, ca > cb ? ca - cb : cb - ca);
        }
    }
    return d;
}

// Writes 0xXXRRGGBB pixels of an 800x600 frame as a bitmap under the folder of
// GM_BATTLE_FRAME_SHOTS, when it is set.
void WriteShot(const std::vector<uint32_t>& pixels, int32_t mission, const char* order) {
    const char* folder = std::getenv("GM_BATTLE_FRAME_SHOTS");
    constexpr uint32_t kWidth = 800, kHeight = 600;
    if (!folder || pixels.size() != size_t(kWidth) * kHeight) return;
    std::vector<uint8_t> bgr(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int c = 0; c < 3; ++c) bgr[i * 3 + size_t(c)] = uint8_t(pixels[i] >> (8 * c));
    std::filesystem::create_directories(folder);
    const std::string path =
        std::string(folder) + "/battle-frame-" + std::to_string(mission) + "-" + order + ".bmp";
    std::ofstream(path, std::ios::binary) << d3dx::EncodeBmp24(kWidth, kHeight, bgr.data());
}

// The scene of a sample mission on a hidden 800x600 window.
class BattleFrame {
public:
    // warmUpSteps world steps run before the frame is ready (no drawing).
    explicit BattleFrame(int32_t mission, int warmUpSteps = kWarmUpSteps) : m_window(800, 600), m_mission(mission) {
        platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
        if (!m_window.Get()) return;
        RenderHost::UseWindow(m_window.Get());
        InitMathTables();
        m_context = std::make_unique<CY3DVisualContext>();
        const VisualContextDesc desc = GameVisualContextDesc();
        if (!m_context->Initialize(&desc)) return;
        m_scene = std::make_unique<MissionScene>(m_context.get(), &m_input, mission);
        if (!m_scene->StartSingle(CBattleScene::kPlay) || !m_scene->GetWorld()) return;
        for (int i = 0; i < warmUpSteps; ++i) m_scene->Update();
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
    void SetQuickDrawing(bool on) { m_context->SetQuickDrawing(on); }
    // The live input of the next step.
    void SetInput(const KeyboardBlock& keys, const MouseBlock& mouse) { m_input.SetState(keys, mouse); }
    // The picture of the current frame drawn in the plain order against the quick drawing's.
    PictureDifference QuickAgainstPlain() {
        m_context->SetQuickDrawing(false);
        m_scene->Render();
        const std::vector<uint32_t> plain = ReadBackBuffer(*m_context->GetDevice());
        m_context->Present();
        m_context->SetQuickDrawing(true);
        m_scene->Render();
        const std::vector<uint32_t> quick = ReadBackBuffer(*m_context->GetDevice());
        m_context->Present();
        WriteShot(plain, m_mission, "plain");
        WriteShot(quick, m_mission, "quick");
        return Compare(plain, quick);
    }

private:
    gfx::HiddenGlWindow m_window;
    std::unique_ptr<CY3DVisualContext> m_context;
    CDirectInput m_input;
    std::unique_ptr<MissionScene> m_scene;
    int32_t m_mission;
    bool m_ready = false;
};

void Measure(benchmark::State& state, bool step) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    BattleFrame frame(int32_t(state.range(0)));
    if (!frame.Ready()) {
        state.SkipWithError("no OpenGL window or the battle could not be built");
        return;
    }
    const PictureDifference difference = frame.QuickAgainstPlain();
    if (!difference.comparable) {
        state.SkipWithError("the frame could not be read back");
        return;
    }
    state.counters["differing_pixels"] = double(difference.pixels);
    state.counters["max_difference"] = double(difference.largest);
    frame.SetQuickDrawing(state.range(1) != 0);
    for (auto _ : state) {
        if (step) frame.Step();
        frame.Draw();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BattleSceneDraw(benchmark::State& state) { Measure(state, false); }

// The walk's input in step i of kWalkSteps: forward throughout, turning right in the second
// quarter and left in the fourth.
constexpr int kWalkSteps = 600;
void WalkInput(int step, KeyboardBlock& keys, MouseBlock& mouse) {
    keys = KeyboardBlock{};
    mouse = MouseBlock{};
    keys.keys[platform::DIK_W] = 0x80;
    const int quarter = step * 4 / kWalkSteps;
    mouse.deltaX = quarter == 1 ? 3 : quarter == 3 ? -3 : 0;
}

void BM_BattleWalk(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    double worst = 0;
    int64_t over = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto frame = std::make_unique<BattleFrame>(int32_t(state.range(0)), 0);
        state.ResumeTiming();
        if (!frame->Ready()) {
            state.SkipWithError("no OpenGL window or the battle could not be built");
            return;
        }
        KeyboardBlock keys;
        MouseBlock mouse;
        for (int step = 0; step < kWalkSteps; ++step) {
            const auto start = std::chrono::steady_clock::now();
            WalkInput(step, keys, mouse);
            frame->SetInput(keys, mouse);
            frame->Step();
            frame->Draw();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            worst = std::max(worst, ms);
            over += ms > 50.0 ? 1 : 0;
        }
        state.PauseTiming();
        frame.reset();
        state.ResumeTiming();
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["frames_over_50ms"] = double(over) / double(state.iterations());
}
// Argument: the mission (the campaign's first, where a walk stalled; the training one; the town one).
BENCHMARK(BM_BattleWalk)->ArgName("mission")->Arg(0)->Arg(10)->Arg(7)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Arguments: the mission (the training one a new game starts with, the campaign's first, the
// town one) and whether the quick drawing is on (1, as in the game) or the plain order is timed.
void Missions(benchmark::internal::Benchmark* b) {
    b->ArgNames({"mission", "quick"});
    for (int64_t mission : {10, 0, 7})
        for (int64_t quick : {1, 0}) b->Args({mission, quick});
}
BENCHMARK(BM_BattleSceneDraw)->Apply(Missions)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_BattleFrame(benchmark::State& state) { Measure(state, true); }
BENCHMARK(BM_BattleFrame)->Apply(Missions)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

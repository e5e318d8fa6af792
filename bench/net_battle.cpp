// The host's frame of a network battle at the heaviest load the game makes: eight players (the
// host and seven clients) in the sample versus mission on the in-memory network, every player
// holding an action in every frame, so that each frame the host takes seven inputs and relays
// each to the six other clients, and every 30th frame sends each client its unit states and a
// durability message per unit to all. Measures the host's update alone (its network pump, the
// battle step and the sends); the clients run untimed between.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "apps/battlerun/InputScript.h"
#include "apps/battlerun/NetBattleRig.h"
#include "engine/core/MathTable.h"
#include "game/battle/BattleWorld.h"
#include "game/shell/Config.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/NullBackend.h"
#include "platform/net/MemoryHub.h"

namespace {

constexpr int32_t kPlayers = 8;
constexpr int32_t kVersusMission = 2;

void BM_HostFrameWithEightPlayersHoldingActions(benchmark::State& state) {
    platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
    std::filesystem::current_path(GM_SAMPLE_GAME_DIR);
    InitMathTables();
    gfx::NullBackend::Install();
    platform::net::MemoryHub hub;
    CNetBattleRig rig([&hub] { return hub.CreateEndpoint(); }, [&hub] { hub.Step(); }, "hub");
    CConfig config(".");
    config.Load();
    CInputScript script;
    std::string error;
    if (!script.Parse("0-1000000 forward turn=1\n", config.GetSettings()->keys, error) || !rig.Gather(kPlayers, kVersusMission) ||
        !rig.Start()) {
        state.SkipWithError(("the battle cannot start: " + rig.GetError() + error).c_str());
        return;
    }
    for (size_t i = 0; i < rig.GetCount(); ++i) rig.At(i)->script = &script;
    for (auto _ : state) {
        rig.Update(0);
        state.PauseTiming();
        for (size_t i = 1; i < rig.GetCount(); ++i) rig.Update(i);
        rig.Finish();
        state.ResumeTiming();
    }
    state.counters["units"] = double(rig.At(0)->World()->GetUnitCount());
    platform::SetProgramFolder({});
}
BENCHMARK(BM_HostFrameWithEightPlayersHoldingActions)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace

// battlerun --net: a network battle of a host and clients in this one process, headless.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BattleRunner.h"
#include "platform/encoding/Encoding.h"
#include "InputScript.h"
#include "NetBattleRig.h"
#include "game/battle/BattleChecksum.h"
#include "game/battle/BattleWorld.h"
#include "game/units/Unit.h"
#include "engine/render/HiddenRenderContext.h"
#include "engine/render/VisualContextDesc.h"
#include "platform/gfx/NullBackend.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/MemoryHub.h"

namespace {

// Indexed by the world's end state, 0 to 2; PrintMachines prints ? for other values so as not to
// read past the array.
constexpr const char* kMachineEndStates[3] = {"running", "success", "failure"};

// RunNetwork passes 2 when the rig cannot gather or start; a bad mission or a picture that fails
// keeps the default 1.
int FailNetwork(const std::string& text, int status = 1) {
    std::fprintf(stderr, "battlerun: %s\n", platform::PrintableText(text).c_str());
    return status;
}

// One line per machine: its role, frame, units, player unit and the checksum of its world.
void PrintMachines(const CNetBattleRig& rig) {
    for (size_t i = 0; i < rig.GetCount(); ++i) {
        const CBattleWorld* world = rig.At(i)->World();
        if (!world) continue;
        const CUnit* player = world->GetPlayerUnit();
        const CVector3 at = player ? player->GetPosition() : CVector3();
        const int32_t end = world->GetEndState();
        std::printf("machine %zu %s player %u frame %u end state %d (%s) units %d player position %.4f %.4f %.4f checksum %016" PRIx64 "\n",
                    i, i == 0 ? "host" : "client", rig.At(i)->Id(), unsigned(world->GetFrame()), end,
                    end >= 0 && end <= 2 ? kMachineEndStates[end] : "?", world->GetUnitCount(), double(at.x), double(at.y),
                    double(at.z), BattleChecksum::Compute(*world));
    }
}

}  // namespace

int RunNetwork(const RunOptions& options, const CInputScript* script) {
    const bool drawn = !options.shot.empty();
    // The final 0 keeps a video driver already set in the environment. This has to come before the
    // viewing context is initialized.
    if (drawn) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The viewing machine's context, on the display; it outlives the rig's battles.
    std::unique_ptr<HiddenRenderContext> view;
    // Declared ahead of the rig and so destroyed after it: the transport and carrying functions
    // copied into the rig refer to this hub.
    platform::net::MemoryHub hub;
    TransportFactory transports = [&hub] { return hub.CreateEndpoint(); };
    std::function<void()> carry = [&hub] { hub.Step(); };
    std::string address = "hub";
    if (options.enet) {
        transports = [] { return std::make_unique<platform::net::EnetTransport>(); };
        carry = EnetCarry();
        address = "127.0.0.1";
    }
    // Sections 1 and 2 with index 0 or 1 become 0 to 3: 2:1 gives (2 - 1) * 2 + 1 = 3. The number
    // is used only after the range check below.
    const int32_t mission = options.missionGiven ? (options.section - 1) * 2 + options.index : 0;
    if (options.missionGiven && (options.section < 1 || options.section > 2 || options.index < 0 || options.index > 1))
        return FailNetwork("--net takes the missions 1:0, 1:1 (co-operative), 2:0 and 2:1 (versus)");
    CNetBattleRig rig(transports, carry, address);
    if (!rig.Gather(options.players, mission)) return FailNetwork(rig.GetError(), 2);
    if (drawn) {
        // This context starts before the null backend is installed, so that it can draw. The other
        // machines make theirs later, in Start, and get the backend that draws nothing.
        view = std::make_unique<HiddenRenderContext>(800, 600);
        if (const int failed = HiddenRenderContext::ExitStatus(view->Initialize(GameVisualContextDesc()), "battlerun")) return failed;
        rig.Draw(size_t(options.view), &view->Context());
    }
    // Every other machine draws nothing.
    gfx::NullBackend::Install();
    if (!rig.Start()) return FailNetwork(rig.GetError(), 2);
    // One script serves every machine, so host and clients hold the same keys in a step. Giving it
    // after Start is early enough, as the first Step is what reads it.
    for (size_t i = 0; i < rig.GetCount(); ++i) rig.At(i)->script = script;
    const int32_t shotStep = options.shotStep >= 0 ? options.shotStep : options.steps - 1;
    bool shotWritten = false;
    for (int32_t step = 0; step < options.steps && !rig.At(0)->scene->IsWithdrawn(); ++step) {
        rig.Step();
        CBattleScene* viewed = rig.At(size_t(options.view))->scene.get();
        if (drawn && step == shotStep && viewed) {
            if (const std::string failed = WriteShot(view->Context(), *viewed, options); !failed.empty())
                return FailNetwork(failed);
            shotWritten = true;
        }
    }
    // Reached when the host withdrew before shotStep, or when shotStep is not below options.steps;
    // a picture asked for but not taken fails the run.
    if (drawn && !shotWritten) return FailNetwork(CannotWrite(options.shot, "no step " + std::to_string(shotStep)));
    std::printf("players %d over %s\n", options.players, options.enet ? "ENet on loopback" : "the in-memory network");
    // The rig counts only steps made after gathering, so this is the number really run, lower than
    // options.steps if the host withdrew early.
    std::printf("steps %d\n", rig.GetFrame());
    PrintMachines(rig);
    std::printf("largest gap to the host %.4f\n", double(rig.LargestGap()));
    return 0;
}

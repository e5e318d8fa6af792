#include "BattleRunner.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "Autopilot.h"
#include "BattleStats.h"
#include "InputScript.h"
#include "WindowRun.h"
#include "apps/common/DataLoaded.h"
#include "apps/common/ShownText.h"
#include "apps/common/ToolInputs.h"
#include "engine/core/DirectInput.h"
#include "engine/core/MathTable.h"
#include "engine/render/Frame.h"
#include "engine/render/HiddenRenderContext.h"
#include "engine/render/Model.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleChecksum.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BuildingObject.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MissionScriptEngine.h"
#include "game/battle/SquadMember.h"
#include "game/shell/Config.h"
#include "game/shell/InputRecorder.h"
#include "game/units/PowerLoader.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/NullBackend.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kReplayName = "Replay.dat";
constexpr const char* kEndStates[3] = {"running", "success", "failure"};

int Fail(const std::string& text, int status = 1) {
    std::fprintf(stderr, "battlerun: %s\n", platform::PrintableText(text).c_str());
    return status;
}

// The line for a replay the battle does not play.
std::string ReplayRefused(const std::string& replay) {
    return "the replay " + ShownText(replay) + " is missing, damaged or cut short; nothing is played";
}

// Reads a text file of input names with the game folder's key bindings: the input script or
// the pilot's plan.
template <class Reader>
bool LoadWithBindings(const std::string& path, Reader&& parse, std::string& error) {
    std::string text;
    if (!platform::ReadWholeFile(path, kMaxScriptBytes, text)) {
        error = "cannot read " + ShownText(path);
        return false;
    }
    CConfig config(".");
    config.Load();
    if (!parse(text, config.GetSettings()->keys, error)) {
        // The line that could not be read may be binary, or very long.
        error = ShownText(path) + ": " + ShownText(error, 120);
        return false;
    }
    return true;
}

bool LoadScript(const RunOptions& options, CInputScript& script, std::string& error) {
    return LoadWithBindings(
        options.input, [&](const std::string& text, const auto& keys, std::string& e) { return script.Parse(text, keys, e); }, error);
}

bool LoadPilot(const RunOptions& options, CAutopilot& pilot, std::string& error) {
    return LoadWithBindings(
        options.autopilot, [&](const std::string& text, const auto& keys, std::string& e) { return pilot.Load(text, keys, e); }, error);
}

// The --kill orders of this step.
void ApplyKills(const RunOptions& options, CBattleWorld* world, int32_t step) {
    if (!world) return;
    for (const KillOrder& order : options.kills) {
        if (order.step != step) continue;
        const CSquadMember* member = world->GetMember(order.squad, order.member);
        CUnit* unit = member ? member->GetUnit() : nullptr;
        if (unit) unit->SetDurability(0);
        else std::fprintf(stderr, "battlerun: --kill %d:%d names no unit\n", order.squad, order.member);
    }
}

// 0 when every --kill order names a unit of the battle; otherwise the exit status, said.
int CheckKills(const RunOptions& options, const CBattleWorld& world) {
    for (const KillOrder& order : options.kills) {
        const CSquadMember* member = world.GetMember(order.squad, order.member);
        if (member && member->GetUnit()) continue;
        return Fail("--kill " + std::to_string(order.squad) + ":" + std::to_string(order.member) + "@" +
                    std::to_string(order.step) + " names no unit: the battle has no member " +
                    std::to_string(order.member) + " in squad " + std::to_string(order.squad));
    }
    return 0;
}

// The rounds the player unit's weapons spent, counted step by step.
class ShotCount {
public:
    void Step(const CUnit* player) {
        for (int32_t slot = 0; slot < kWeaponSlots; ++slot) {
            const CWeapon* weapon = player ? player->GetWeapon(slot) : nullptr;
            const uint32_t ammo = weapon ? weapon->GetAmmo() : 0;
            if (weapon && m_seen[slot] && ammo < m_ammo[slot]) m_shots[slot] += m_ammo[slot] - ammo;
            m_ammo[slot] = ammo;
            m_seen[slot] = weapon != nullptr;
        }
    }
    // "player weapon SLOT type T ammo A shots S" for every weapon of the player unit.
    void Print(const CUnit* player) const {
        for (int32_t slot = 0; slot < kWeaponSlots; ++slot) {
            const CWeapon* weapon = player ? player->GetWeapon(slot) : nullptr;
            if (!weapon) continue;
            std::printf("player weapon %d type %d ammo %u shots %u\n", slot, weapon->GetType(), weapon->GetAmmo(),
                        m_shots[slot]);
        }
    }

private:
    uint32_t m_ammo[kWeaponSlots]{};
    uint32_t m_shots[kWeaponSlots]{};
    bool m_seen[kWeaponSlots]{};
};

// One line per state table of the mission script: "script NAME s0 s1 ...".
void PrintScriptStates(const CMissionScriptEngine& script) {
    static const struct {
        int32_t table;
        const char* name;
    } kTables[] = {{kTablePrimary, "primary"},   {kTableSecondary, "secondary"}, {kTableRules, "rules"},
                   {kTableTimers, "timers"},     {kTableAreas, "areas"},
                   {kTableSpare, "spare"},       {kTableStrength, "strength"},   {kTableDetection, "detection"}};
    for (const auto& entry : kTables) {
        std::printf("script %s", entry.name);
        for (int32_t state : script.GetStates(entry.table)) std::printf(" %d", state);
        std::printf("\n");
    }
}

// "map objects destroyed D of N": the breakable buildings of the battlefield.
void PrintMapObjects(const CBattleWorld& world) {
    int32_t total = 0, destroyed = 0;
    const CBattleMap* map = world.GetMap();
    for (const CBuildingObject* o = map ? map->GetFirstMapObject() : nullptr; o;
         o = static_cast<const CBuildingObject*>(o->GetNext())) {
        if (!o->IsDestructible()) continue;
        ++total;
        if (o->IsDestroyed()) ++destroyed;
    }
    std::printf("map objects destroyed %d of %d\n", destroyed, total);
}

void PrintEnd(const RunOptions& options, const CBattleScene& scene, int32_t steps, int32_t endStep, const ShotCount& shots,
              const CBattleStats& stats) {
    const CBattleWorld* world = scene.GetWorld();
    PrintEndState(scene, steps, endStep);
    std::printf("units %d\n", world->GetUnitCount());
    const CUnit* player = world->GetPlayerUnit();
    std::printf("player unit %s\n", player ? (player->IsAlive() ? "alive" : "lost") : "none");
    if (player) {
        const CVector3& at = player->GetPosition();
        std::printf("player position %.4f %.4f %.4f\n", double(at.x), double(at.y), double(at.z));
        if (const auto* loader = dynamic_cast<const CPowerLoader*>(player))
            std::printf("player walk speed %.6f\n", double(loader->GetWalkSpeed()));
    }
    shots.Print(player);
    PrintMapObjects(*world);
    stats.Print(*world);
    std::printf("checksum %016" PRIx64 "\n", BattleChecksum::Compute(*world));
    if (options.missionGiven) std::printf("mission %d:%d\n", options.section, options.index);
    PrintScriptStates(world->GetScript());
}

}  // namespace

void PrintEndState(const CBattleScene& scene, int32_t steps, int32_t endStep) {
    const CBattleWorld* world = scene.GetWorld();
    const int32_t end = world->GetEndState();
    std::printf("steps %d\n", steps);
    std::printf("frame %u\n", unsigned(world->GetFrame()));
    std::printf("end state %d (%s)\n", end, end >= 0 && end <= 2 ? kEndStates[end] : "?");
    if (endStep >= 0) std::printf("end step %d\n", endStep);
    else std::printf("end step -\n");
    std::printf("withdrawn %s\n", scene.IsWithdrawn() ? "yes" : "no");
}

bool BattleEnded(const CBattleScene& scene) {
    return scene.GetWorld()->GetEndState() != kEndRunning || scene.IsWithdrawn();
}

namespace {

// The steps of a run without a window; 0 or the exit status.
int Steps(CY3DVisualContext& context, CDirectInput& input, CRunScene& scene, const CInputScript* script,
          CAutopilot* pilot, const RunOptions& options) {
    const int32_t shotStep = options.shotStep >= 0 ? options.shotStep : options.steps - 1;
    int32_t step = 0;
    int32_t endStep = -1;  // the step after which the end state was first set, or the player withdrew
    bool shotWritten = false;
    ShotCount shots;
    shots.Step(scene.GetWorld()->GetPlayerUnit());
    CBattleStats stats;
    stats.Step(*scene.GetWorld());
    for (; step < options.steps && !scene.IsWithdrawn(); ++step) {
        if (endStep >= 0 && options.afterEnd >= 0 && step > endStep + options.afterEnd) break;
        KeyboardBlock keyboard{};
        MouseBlock mouse{};
        if (script) script->Frame(step, keyboard, mouse);
        if (pilot) pilot->Frame(step, *scene.GetWorld(), keyboard, mouse);
        input.SetState(keyboard, mouse);
        ApplyKills(options, scene.GetWorld(), step);
        scene.Update();
        shots.Step(scene.GetWorld()->GetPlayerUnit());
        stats.Step(*scene.GetWorld());
        if (endStep < 0 && BattleEnded(scene)) endStep = step;
        if (!options.shot.empty() && step == shotStep) {
            if (const std::string failed = WriteShot(context, scene, options); !failed.empty()) return Fail(failed);
            shotWritten = true;
        }
    }
    // A run whose outputs cannot all be written says so alone, without its report.
    std::string why;
    if (pilot && !options.pilotOut.empty() && !platform::WriteFileReplacing(options.pilotOut, pilot->Script(), &why))
        return Fail(CannotWrite(options.pilotOut, why));
    // A picture of a step the run never reached is not written either.
    if (!options.shot.empty() && !shotWritten)
        return Fail(CannotWrite(options.shot, "no step " + std::to_string(shotStep)));
    if (!GameDataLoaded("battlerun", options.data)) return 1;
    PrintEnd(options, scene, step, endStep, shots, stats);
    return 0;
}

// The render context of a run without a window: on the offscreen display when a picture is
// wanted, else on a backend that draws nothing (no display at all).
class RunContext {
public:
    explicit RunContext(bool drawn) : m_hidden(drawn ? std::make_unique<HiddenRenderContext>(800, 600) : nullptr) {}

    // 0 or the exit status.
    int Start() {
        const VisualContextDesc desc = GameVisualContextDesc();
        if (m_hidden) return HiddenRenderContext::ExitStatus(m_hidden->Initialize(desc), "battlerun");
        gfx::NullBackend::Install();
        m_own = std::make_unique<CY3DVisualContext>();
        return m_own->Initialize(&desc) ? 0 : Fail("the render context could not start");
    }
    CY3DVisualContext& Context() { return m_hidden ? m_hidden->Context() : *m_own; }

private:
    std::unique_ptr<HiddenRenderContext> m_hidden;
    std::unique_ptr<CY3DVisualContext> m_own;
};

int RunHeadless(const RunOptions& options) {
    setenv("SDL_VIDEODRIVER", options.shot.empty() ? "dummy" : "offscreen", options.shot.empty() ? 1 : 0);
    RunContext render(!options.shot.empty());
    if (int failed = render.Start()) return failed;
    CInputScript script;
    std::string error;
    if (!options.input.empty() && !LoadScript(options, script, error)) return Fail(error);
    std::unique_ptr<CAutopilot> pilot;
    if (!options.autopilot.empty()) {
        pilot = std::make_unique<CAutopilot>();
        if (!LoadPilot(options, *pilot, error)) return Fail(error);
    }

    CDirectInput input;
    int status = 0;
    {
        CRunScene scene(&render.Context(), nullptr, &input, options);
        if (const int failed = StartRun(scene, options)) return failed;
        status = Steps(render.Context(), input, scene, options.input.empty() ? nullptr : &script, pilot.get(), options);
    }
    // The scene wrote the recording when it went.
    if (status == 0) {
        if (const std::string failed = RecordFailure(options); !failed.empty()) return Fail(failed);
    }
    return status;
}

int RunNetworkScripted(const RunOptions& options) {
    CInputScript script;
    std::string error;
    if (!options.input.empty() && !LoadScript(options, script, error)) return Fail(error);
    return RunNetwork(options, options.input.empty() ? nullptr : &script);
}

}  // namespace

int32_t StartMode(const RunOptions& options) {
    if (!options.record.empty()) return CBattleScene::kRecordInput;
    if (!options.replay.empty()) return CBattleScene::kReplayInput;
    return CBattleScene::kPlay;
}

int StartRun(CRunScene& scene, const RunOptions& options) {
    const bool started = scene.StartSingle(StartMode(options));
    // A data file that did not load is the cause of whatever else went wrong.
    if (!GameDataLoaded("battlerun", options.data)) return 1;
    if (!started && !options.replay.empty()) return Fail(ReplayRefused(options.replay));
    if (!started && !options.record.empty()) return Fail("the recording cannot be started");
    if (!started || !scene.GetWorld())
        return Fail(options.missionGiven ? "the mission " + std::to_string(options.section) + ":" +
                                               std::to_string(options.index) + " cannot be built"
                                         : "the mission cannot be built",
                    2);
    return CheckKills(options, *scene.GetWorld());
}

namespace {

// Draws the scene and writes the picture of the frame to the file; otherwise the reason.
bool DrawToFile(CY3DVisualContext& context, CBattleScene& scene, const std::string& file, std::string& why) {
    scene.Render();
    context.CreateCaptureSurface();
    // Full screen shoots the presented frame, a window its back buffer.
    if (context.IsFullScreen()) context.Present();
    const bool written = context.SaveScreenShotAs(file, &why);
    if (!context.IsFullScreen()) context.Present();
    return written;
}

// Keeps a unit's machine out of the picture while it lives: every frame of its model and of
// its weapons' models is not drawn; their own draw flags come back after.
class HiddenMachine {
public:
    explicit HiddenMachine(const CUnit* unit) {
        if (!unit) return;
        Hide(unit->GetModel());
        for (int32_t slot = 0; slot < kWeaponSlots; ++slot) {
            if (const CWeapon* weapon = unit->GetWeapon(slot)) Hide(weapon->GetModel());
        }
    }
    ~HiddenMachine() {
        for (const auto& [frame, drawn] : m_drawn) frame->SetDrawEnabled(drawn);
    }
    HiddenMachine(const HiddenMachine&) = delete;
    HiddenMachine& operator=(const HiddenMachine&) = delete;

private:
    void Hide(const CModel* model) {
        if (!model) return;
        for (int32_t i = 0; i < model->GetFrameCount(); ++i) {
            CFrame* frame = model->GetFrame(i);
            if (!frame) continue;
            m_drawn.emplace_back(frame, frame->IsDrawEnabled());
            frame->SetDrawEnabled(false);
        }
    }

    std::vector<std::pair<CFrame*, bool>> m_drawn;
};

}  // namespace

// Draws the scene and writes the picture of the frame to the shot's file; with --bare-shot,
// the frame once more without the player's machine. A bare shot that cannot be written takes
// back the shot this run made where there was none.
std::string WriteShot(CY3DVisualContext& context, CBattleScene& scene, const RunOptions& options) {
    std::error_code ec;
    const bool shotWasThere = fs::exists(options.shot, ec);
    std::string why;
    if (!DrawToFile(context, scene, options.shot, why)) return CannotWrite(options.shot, why);
    if (options.bareShot.empty()) return "";
    const HiddenMachine hidden(scene.GetWorld() ? scene.GetWorld()->GetPlayerUnit() : nullptr);
    if (DrawToFile(context, scene, options.bareShot, why)) return "";
    if (!shotWasThere) fs::remove(options.shot, ec);
    return CannotWrite(options.bareShot, why);
}

std::string CannotWrite(const std::string& file, const std::string& why) {
    return "cannot write " + ShownText(file) + (why.empty() ? "" : ": " + ShownText(why));
}

std::string RecordFailure(const RunOptions& options) {
    if (options.record.empty()) return "";
    // The scene wrote its recording into the game folder as it went.
    std::string bytes, why;
    if (!platform::ReadWholeFile(kReplayName, CInputRecorder::kMaxReplayFileBytes, bytes))
        return CannotWrite(options.record, "the battle's recording " +
                                               (fs::current_path() / kReplayName).string() + " was not written");
    if (!platform::WriteFileReplacing(options.record, bytes, &why)) return CannotWrite(options.record, why);
    return "";
}

int RunBattle(const RunOptions& options) {
    if (!GameFolderExists("battlerun", options.data)) return 1;
    std::error_code ec;
    const fs::path folder = fs::absolute(options.data, ec);
    if (ec || !fs::is_directory(folder / "Data")) return Fail("no Data folder in " + ShownText(options.data.native()), 2);
    // Relative file names of the options stay those of the caller's folder.
    RunOptions run = options;
    for (std::string* name : {&run.input, &run.record, &run.replay, &run.shot, &run.bareShot, &run.autopilot, &run.pilotOut}) {
        if (!name->empty()) *name = fs::absolute(*name).string();
    }
    // A replay is checked whole before it replaces the game folder's own.
    std::string replay;
    if (!run.replay.empty() &&
        !platform::ReadFileStart(run.replay, CInputRecorder::kMaxReplayFileBytes, replay))
        return Fail("cannot read " + ShownText(options.replay));
    if (!run.replay.empty() && !CInputRecorder::IsWholeReplayImage(replay)) return Fail(ReplayRefused(options.replay));
    platform::SetProgramFolder(folder);
    fs::current_path(folder, ec);
    std::string why;
    if (!run.replay.empty() && !platform::WriteFileReplacing(kReplayName, replay, &why))
        return Fail("cannot write " + ShownText((folder / kReplayName).native()) + ": " + ShownText(why));
    InitMathTables();
    const int status = run.players > 0 ? RunNetworkScripted(run) : run.window ? RunInWindow(run) : RunHeadless(run);
    ReleaseMathTables();
    return status;
}

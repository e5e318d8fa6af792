#pragma once
// One battlerun: the battle scene on a game folder, stepped with scripted, recorded or live
// input, and its end printed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/battle/BattleScene.h"

// The most an input script or a plan may hold: 64 MiB, as much as a replay file. A script
// gives a line to every step whose input changes (a mouse that moves every step writes about
// 20 bytes a step), so a battle as long as the longest replay fits; the text is parsed in
// about six times its size.
constexpr size_t kMaxScriptBytes = size_t(64) << 20;

// --kill: the unit of a squad member destroyed before a step.
struct KillOrder {
    int32_t squad = 0;
    int32_t member = 0;
    int32_t step = 0;
};

struct RunOptions {
    std::filesystem::path data;
    bool missionGiven = false;
    int32_t section = 0;
    int32_t index = 0;
    int32_t steps = 3600;
    int32_t afterEnd = -1;  // --after-end: steps run once the battle has ended (-1: all steps)
    std::string input;
    std::string record;
    std::string replay;
    std::string shot;
    std::string bareShot;   // --bare-shot: the --shot step drawn without the player's machine
    std::string autopilot;  // --autopilot: the plan of the pilot that plays the player's machine
    std::string pilotOut;   // --pilot-out: the input script the pilot pressed
    int32_t shotStep = -1;  // -1: the last step
    bool window = false;
    std::vector<KillOrder> kills;
    int32_t players = 0;  // --net: a network battle of this many players (host included)
    bool enet = false;    // --enet: the network battle over ENet on loopback
    int32_t view = 0;     // --view: the machine of the --net battle whose view --shot takes
};

// The scene of a run: the mission given on the command line in place of the player's
// campaign mission.
class CRunScene : public CBattleScene {
public:
    CRunScene(CY3DVisualContext* visual, CY3DSoundContext* sound, CDirectInput* input, const RunOptions& options)
        : CBattleScene(visual, sound, input, nullptr, nullptr, "."), m_options(options) {}

protected:
    CBattleWorld* BuildWorld(int32_t section, int32_t index, const SquadSetup* setups) override {
        if (m_options.missionGiven) section = m_options.section, index = m_options.index;
        return CBattleScene::BuildWorld(section, index, setups);
    }

private:
    const RunOptions& m_options;
};

// The exit status of the program.
int RunBattle(const RunOptions& options);
// A network battle of options.players machines in this process (NetRun.cpp), each with the
// script's input when there is one.
class CInputScript;
int RunNetwork(const RunOptions& options, const CInputScript* script);

// The scene's start mode for the options: recording, replaying or plain play.
int32_t StartMode(const RunOptions& options);
// Starts the scene as the options say: 0 when it started on a whole replay (or none), built the
// mission and every --kill order names one of its units; otherwise the exit status, said.
int StartRun(CRunScene& scene, const RunOptions& options);
// Draws the scene and writes the picture of the frame to the shot's file (and the bare shot's);
// empty, or the line that says which file could not be written and why.
std::string WriteShot(CY3DVisualContext& context, CBattleScene& scene, const RunOptions& options);
// "cannot write FILE: WHY" (without ": WHY" when why is empty), as a message shows it.
std::string CannotWrite(const std::string& file, const std::string& why);
// Copies the recording the scene wrote when it went to the --record file: empty (and empty
// without one), or the line that says why it could not.
std::string RecordFailure(const RunOptions& options);
// Prints the lines every run begins its end with: steps, frame, end state, end step (the step
// after which the end state was first set or the player withdrew; negative: none) and withdrawn.
void PrintEndState(const CBattleScene& scene, int32_t steps, int32_t endStep);
// Whether the battle has ended: an end state is set or the player withdrew.
bool BattleEnded(const CBattleScene& scene);

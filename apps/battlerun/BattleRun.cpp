// battlerun: runs a battle of the game's data for a number of world steps without a window or
// a sound device, and prints how it ended: the end state, the world's frame counter and the
// checksum of the battle's logical state. See Usage() for the options.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "apps/common/ReportOutput.h"
#include "BattleRunner.h"
#include "apps/common/ToolInputs.h"
#include "apps/common/ShownText.h"
#include "apps/common/ToolOptions.h"
#include "game/shell/InputRecorder.h"

namespace {

// This text is printed by Usage() and also handed to CheckToolOptions. A new option has to be
// entered in three places: here, in kOptions and in the chain of ParseArguments.
constexpr const char* kUsage = R"(usage: battlerun [options]
  --data DIR            the game folder holding Data (default: the sample game of the build)
  --mission S:I         mission-list section and index (default: the player's campaign
                        mission, the first one for a new game: 0:10)
  --steps N             world steps to run through the scene's update (default 3600)
  --after-end N         stops N steps after the battle's end state is set (printed as
                        "end step", the step it was set in or the player withdrew)
  --input FILE          scripted input, fed to the input recorder as the live devices
  --record FILE         records the input of the run into FILE (a replay file)
  --replay FILE         plays the input of a replay file back
  --window              runs in a window with the player's keyboard and mouse
  --shot FILE.bmp       writes a picture of the step given by --at (default: the last)
  --at STEP             the step of --shot, counted from 0
  --bare-shot FILE.bmp  with --shot: the same step drawn without the player's machine (its
                        model and the weapons it carries), to see what the machine hides
  --kill S:M@STEP       destroys the unit of squad S, member M before step STEP (repeatable)
  --autopilot PLAN      a developer's pilot plays the player's machine by the plan file
                        (phases goto, walk, wait, hunt, await, scan, shoot, quit, press,
                        call, set; see Autopilot.h)
  --pilot-out FILE      writes the input the pilot pressed as an input script for --input
  --net N               a network battle of N players (2 to 8; the host plays) in this one
                        process over the in-memory network, each with the --input script;
                        --mission 1:I a co-operative mission (default 1:0), 2:I a versus one
  --enet                the --net battle over ENet on loopback
  --view M              the machine whose view a --net battle's --shot shows: 0 the host
                        (default), 1 to N-1 a client

Input script: one line per frame range, "FIRST-LAST names..." or "STEP names...", steps
counted from 0, "#" starts a comment. Names: the twelve actions through Config.dat's key
bindings (forward back left right dash fire next-weapon prev-weapon radar-range radar
enemy-target friend-target), fixed keys (tab f p enter ctrl q f1..f12 num2 num4 num6 num8
num-minus num-plus), key=N for a key code, turn=DX look=DY wheel=DZ for mouse motion
in each step of the range, mouse-left mouse-right for the buttons, and at=X,Y to put the
pointer at a window position from the range's first step on. Example:
  0-599     forward
  600-719   forward fire turn=3
  720       tab

Exit status: 0 the run ended, 1 bad input or a file that cannot be written, 2 an unknown
option or the mission cannot be built.
)";

// The flag says whether a value follows the option. It has to agree with ParseArguments, where the
// two false entries, --window and --enet, are handled before a value is fetched.
const std::initializer_list<ToolOption> kOptions = {
    {"--window", false},   {"--enet", false},       {"--data", true},  {"--mission", true}, {"--steps", true},
    {"--after-end", true}, {"--at", true},          {"--kill", true},  {"--net", true},     {"--view", true},
    {"--input", true},     {"--record", true},      {"--replay", true}, {"--autopilot", true},
    {"--pilot-out", true}, {"--shot", true},       {"--bare-shot", true}};

// Returns the status it was given, so a caller can report a problem and leave in one return
// statement. The problem is printed ahead of the long text, and a null problem prints the text
// alone.
int Usage(const char* problem = nullptr, int status = 1) {
    if (problem) std::fprintf(stderr, "battlerun: %s\n", problem);
    std::fputs(kUsage, stderr);
    return status;
}

// A whole number from 0 to highest at the start of text, up to the mark (or the end when
// mark is 0); the text past the mark is left in rest.
bool ParseField(std::string_view& rest, char mark, int32_t highest, int32_t& out) {
    // With mark 0 the field runs to the end of the text, so the last field of an option cannot
    // leave anything behind it.
    const size_t end = mark != 0 ? rest.find(mark) : rest.size();
    // npos means the mark is missing, and 0 means the field before it is empty, as in ":10".
    if (end == std::string_view::npos || end == 0) return false;
    int32_t value = 0;
    // from_chars skips no blanks and takes no plus sign, and it reports a number too large for
    // int32_t through ec instead of wrapping it.
    const auto [at, ec] = std::from_chars(rest.data(), rest.data() + end, value);
    // The pointer test refuses a field such as "12x", where the digits stop before its end. A
    // minus sign is read by from_chars, hence the test for negative values. On failure out and
    // rest are both left as they were.
    if (ec != std::errc() || at != rest.data() + end || value < 0 || value > highest) return false;
    out = value;
    // Steps over the mark as well, so the next call starts on its own field: after the squad of
    // "2:1@600", rest is "1@600".
    rest.remove_prefix(mark != 0 ? end + 1 : end);
    return true;
}

// The upper limit of each number field parsed here. The refusals in ParseArguments spell the
// figure out as text, so both must change together.
constexpr int32_t kMostCount = 100000000;

// Parses into locals first, so a text with a good section and a bad index changes nothing in
// options. missionGiven records that the mission was named, which the numbers alone cannot show,
// since 0:10 can also be typed.
bool ParseMission(const char* text, RunOptions& options) {
    std::string_view rest = text;
    int32_t section = 0, index = 0;
    if (!ParseField(rest, ':', kMostCount, section) || !ParseField(rest, 0, kMostCount, index)) return false;
    options.section = section;
    options.index = index;
    options.missionGiven = true;
    return true;
}

// "2:1@600" gives squad 2, member 1, step 600. The order is appended only when all three fields
// are good, and each further --kill adds another. Whether such a unit exists is not checked here.
bool ParseKill(const char* text, RunOptions& options) {
    std::string_view rest = text;
    KillOrder order;
    if (!ParseField(rest, ':', kMostCount, order.squad) || !ParseField(rest, '@', kMostCount, order.member) ||
        !ParseField(rest, 0, kMostCount, order.step))
        return false;
    options.kills.push_back(order);
    return true;
}

// The whole text must be the number: "60s" and an empty text are refused, and out then keeps its
// earlier value.
bool ParseCount(const char* text, int32_t& out) {
    std::string_view rest = text;
    return ParseField(rest, 0, kMostCount, out);
}

// Returns 0 when the arguments are good, else the exit status.
int ParseArguments(int argc, char** argv, RunOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The options without a value come before the check for a following argument, so that they
        // may stand last on the command line.
        if (arg == "--window") {
            options.window = true;
            continue;
        }
        if (arg == "--enet") {
            options.enet = true;
            continue;
        }
        // An empty argument ends up here too, because arg[0] of an empty string is the null
        // character.
        if (arg[0] != '-') return Usage(("unexpected argument " + ShownText(arg)).c_str(), 2);
        if (i + 1 >= argc) return Usage(("missing value of " + arg).c_str());
        // The next argument is taken as the value whatever it looks like, even with a leading
        // dash, and the loop then goes on after it. An option given twice keeps its last value,
        // except --kill, which collects them.
        const char* value = argv[++i];
        // "--steps takes a count (0 to 100000000): VALUE"
        const auto refuse = [&](const char* takes) {
            // The joined string is a temporary that lives until Usage() has returned, so its
            // c_str() holds long enough. The status is the default 1.
            return Usage((arg + " takes " + takes + ": " + ShownText(value)).c_str());
        };
        if (arg == "--data") {
            options.data = value;
        } else if (arg == "--mission") {
            if (!ParseMission(value, options)) return refuse("SECTION:INDEX");
        } else if (arg == "--steps") {
            if (!ParseCount(value, options.steps)) return refuse("a count (0 to 100000000)");
        } else if (arg == "--after-end") {
            if (!ParseCount(value, options.afterEnd)) return refuse("a count (0 to 100000000)");
        } else if (arg == "--at") {
            if (!ParseCount(value, options.shotStep)) return refuse("a step (0 to 100000000)");
        } else if (arg == "--kill") {
            if (!ParseKill(value, options)) return refuse("SQUAD:MEMBER@STEP");
        } else if (arg == "--net") {
            // Refusing 0 and 1 matters further down, where players == 0 stands for a run without
            // --net.
            if (!ParseCount(value, options.players) || options.players < 2 || options.players > 8)
                return refuse("2 to 8 players");
        } else if (arg == "--view") {
            // The upper bound has to wait until after the loop, since --net may come later on the
            // command line.
            if (!ParseCount(value, options.view)) return refuse("a machine number");
        } else if (arg == "--input") {
            options.input = value;
        } else if (arg == "--record") {
            options.record = value;
        } else if (arg == "--replay") {
            options.replay = value;
        } else if (arg == "--autopilot") {
            options.autopilot = value;
        } else if (arg == "--pilot-out") {
            options.pilotOut = value;
        } else if (arg == "--shot") {
            options.shot = value;
        } else if (arg == "--bare-shot") {
            options.bareShot = value;
        } else {
            return Usage(("unknown option " + ShownText(arg)).c_str());
        }
    }
    // The checks between options come after the loop, so the order in which they were typed makes
    // no difference. The first conflict found is the one reported.
    if (!options.record.empty() && !options.replay.empty()) return Usage("--record and --replay exclude each other");
    // A negative shotStep counts as not given, so step 0 can be asked for explicitly.
    if (options.shotStep >= 0 && options.shot.empty()) return Usage("--at needs --shot");
    if (!options.bareShot.empty() && options.shot.empty()) return Usage("--bare-shot needs --shot");
    if (options.enet && options.players == 0) return Usage("--enet needs --net");
    if (!options.pilotOut.empty() && options.autopilot.empty()) return Usage("--pilot-out needs --autopilot");
    if (!options.autopilot.empty() && (options.window || options.players > 0))
        return Usage("--autopilot runs headless, without --window or --net");
    if (options.players > 0 && (options.window || !options.record.empty() || !options.replay.empty()))
        return Usage("--net runs headless, without --window, --record or --replay");
    // View 0 passes without --net. Any higher view without it fails the first comparison, as
    // players is then 0. With --net 4 the views 1 to 3 pass and 4 is refused.
    if (options.view > 0 && (options.view >= options.players || options.shot.empty()))
        return Usage("--view needs --net and --shot, and names one of the machines");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    FailOnLostReport("battlerun");
    RunOptions options;
#ifdef GM_SAMPLE_GAME_DIR
    // Set before the arguments are parsed, so --data replaces it.
    options.data = GM_SAMPLE_GAME_DIR;
#endif
    // The optional is tested for holding a status, not for its value, so a status of 0 also ends
    // the program here. ParseArguments below uses 0 for going on.
    if (const std::optional<int> end = CheckToolOptions(argc, argv, kUsage, kOptions)) return *end;
    if (int status = ParseArguments(argc, argv, options)) return status;
    // Catches a build without the sample folder and also an empty value given to --data.
    if (options.data.empty()) return Usage("no game folder: give --data DIR");
    // Every file to read is there, and every file asked for can be made (its folder is there),
    // before the run.
    const std::pair<const std::string*, const char*> scripts[] = {{&options.input, "an input script"},
                                                                  {&options.autopilot, "a plan"}};
    // An empty path means the option was not used and is skipped. Both kinds of script share one
    // size limit, while the replay file below has the recorder's own.
    for (const auto& [script, what] : scripts) {
        if (!script->empty() && !ToolFileWithin("battlerun", script->c_str(), what, kMaxScriptBytes)) return 1;
    }
    if (!options.replay.empty() && !ToolFileWithin("battlerun", options.replay.c_str(), "a replay file",
                                                   CInputRecorder::kMaxReplayFileBytes))
        return 1;
    // Finding an unwritable path now spares a long run whose result could not be stored.
    for (const std::string* output : {&options.record, &options.shot, &options.bareShot, &options.pilotOut}) {
        if (!output->empty() && !ToolFileWritable("battlerun", output->c_str())) return 1;
    }
    // The result of the run becomes the exit status of the process.
    return RunBattle(options);
}

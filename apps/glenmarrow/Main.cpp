// glenmarrow: the game. It reads its data from the Data folder beside the program; see kUsage
// for its options.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "apps/common/ReportOutput.h"
#include "apps/common/ShownText.h"
#include "apps/common/ToolInputs.h"
#include "game/program/GameApplication.h"
#include "game/program/MenuScript.h"

namespace {

constexpr const char* kUsage =
    "usage: glenmarrow [-D] [--script FILE] [--port N]\n"
    "  the game; it reads its data from the Data folder beside the program. Any other word is\n"
    "  named on standard error and ignored\n"
    "  -D             the debug log's switch, when it is the whole command line; the log\n"
    "                 writes nothing, so the game runs as without it\n"
    "  --script FILE  plays the steps of FILE in place of the player (game/program/MenuScript.h)\n"
    "                 and exits with 1 unless every step held\n"
    "  --port N       hosts on, and searches a typed address at, UDP port N instead of 2309\n";

// A script of menu steps is far smaller than this.
constexpr size_t kMaxScriptBytes = 1 << 20;

bool ReadScript(const char* path, CMenuScript& script) {
    const std::optional<std::string> text = ReadToolFile("glenmarrow", path, "a script", kMaxScriptBytes);
    if (!text) return false;
    std::string error;
    if (script.Parse(*text, error)) return true;
    // The line that cannot be read may be binary, or very long.
    std::fprintf(stderr, "glenmarrow: %s: cannot read %s\n", ShownText(path).c_str(), ShownText(error, 120).c_str());
    return false;
}

bool ReadPort(const std::string& text, int32_t& port) {
    auto [at, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec == std::errc() && at == text.data() + text.size() && port > 0 && port <= 65535) return true;
    std::fprintf(stderr, "glenmarrow: not a port: %s\n", ShownText(text).c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    FailOnLostReport("glenmarrow");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    std::optional<CMenuScript> script;
    int32_t port = -1;
    // The command line without the options of this program's own: the game starts whatever it
    // holds, and only exactly "-D" is its debug switch.
    std::string commandLine;
    int words = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--script" || arg == "--port") {
            if (i + 1 == argc) {
                std::fprintf(stderr, "glenmarrow: %s needs a value\n", arg.c_str());
                std::fputs(kUsage, stderr);
                return 2;
            }
            if (arg == "--script" ? !ReadScript(argv[++i], script.emplace()) : !ReadPort(argv[++i], port)) return 2;
        } else {
            commandLine += (words++ ? " " : "") + arg;
        }
    }
    if (!commandLine.empty() && commandLine != "-D")
        std::fprintf(stderr, "glenmarrow: ignoring the argument%s %s\n", words > 1 ? "s" : "",
                     ShownText(commandLine).c_str());
    return GameEntry(commandLine.c_str(), script ? &*script : nullptr, port);
}

// glenmarrow: the game. It reads its data from the Data folder beside the program; see kUsage
// for its options.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "apps/common/ToolOptions.h"
#include "game/program/GameApplication.h"
#include "game/program/MenuScript.h"

namespace {

constexpr const char* kUsage =
    "usage: glenmarrow [-D] [--script FILE] [--port N]\n"
    "  the game; it reads its data from the Data folder beside the program\n"
    "  -D             writes the debug log\n"
    "  --script FILE  plays the steps of FILE in place of the player (game/program/MenuScript.h)\n"
    "                 and exits with 1 unless every step held\n"
    "  --port N       hosts on, and searches a typed address at, UDP port N instead of 2309\n";

bool ReadScript(const char* path, CMenuScript& script) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "glenmarrow: cannot read %s\n", path);
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::string error;
    if (script.Parse(text.str(), error)) return true;
    std::fprintf(stderr, "glenmarrow: %s: cannot read %s\n", path, error.c_str());
    return false;
}

bool ReadPort(const std::string& text, int32_t& port) {
    auto [at, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec == std::errc() && at == text.data() + text.size() && port > 0 && port <= 65535) return true;
    std::fprintf(stderr, "glenmarrow: not a port: %s\n", text.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> end =
            CheckToolOptions(argc, argv, kUsage, {{"-D", false}, {"--script", true}, {"--port", true}}))
        return *end;
    std::optional<CMenuScript> script;
    int32_t port = -1;
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--script" && i + 1 < argc) {
            if (!ReadScript(argv[++i], script.emplace())) return 2;
        } else if (arg == "--port" && i + 1 < argc) {
            if (!ReadPort(argv[++i], port)) return 2;
        } else if (arg == "-D") {
            commandLine = arg;
        } else {
            std::fprintf(stderr, "glenmarrow: unexpected argument %s\n", arg.c_str());
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    return GameEntry(commandLine.c_str(), script ? &*script : nullptr, port);
}

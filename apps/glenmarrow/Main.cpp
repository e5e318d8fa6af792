// glenmarrow: the game. It reads its data from the Data folder beside the program.
//   --script FILE  plays the script of FILE in place of the player (game/program/MenuScript.h)
//                  and exits with 1 unless every step held
//   --port N       hosts on and searches a named host at UDP port N instead of the game's own
#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "game/program/GameApplication.h"
#include "game/program/MenuScript.h"

namespace {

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
    std::optional<CMenuScript> script;
    int32_t port = -1;
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--script" && i + 1 < argc) {
            if (!ReadScript(argv[++i], script.emplace())) return 2;
        } else if (arg == "--port" && i + 1 < argc) {
            if (!ReadPort(argv[++i], port)) return 2;
        } else {
            if (!commandLine.empty()) commandLine += ' ';
            commandLine += arg;
        }
    }
    return GameEntry(commandLine.c_str(), script ? &*script : nullptr, port);
}

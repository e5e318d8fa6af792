#pragma once
// Checks of the inputs several programs of apps/ take, each refusal said in one line on
// standard error as "TOOL: ...".
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/encoding/Encoding.h"

// A whole number from lowest to highest; otherwise "TOOL: not a WHAT: TEXT".
inline std::optional<int> ReadToolNumber(const char* tool, const char* what, const char* text, int lowest,
                                         int highest) {
    const char* end = text + std::strlen(text);
    int value = 0;
    const auto [at, ec] = std::from_chars(text, end, value);
    if (ec == std::errc() && at == end && at != text && value >= lowest && value <= highest) return value;
    std::fprintf(stderr, "%s: not a %s: %s\n", tool, what, text);
    return std::nullopt;
}

// Whether the game folder exists; otherwise "TOOL: the game folder FOLDER does not exist".
inline bool GameFolderExists(const char* tool, const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    std::fprintf(stderr, "%s: the game folder %s does not exist\n", tool, folder.c_str());
    return false;
}

// The game path (CP932) of a native file path, absolute or relative to the current folder,
// for a program whose program folder is the root folder "/"; otherwise
// "TOOL: cannot use the path PATH" (a name the game's code page cannot hold).
inline std::optional<std::string> GamePathFromRoot(const char* tool, const char* native) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(native, ec).lexically_normal();
    std::string cp932;
    if (ec || !platform::TryUtf8ToCp932(full.relative_path().string(), cp932)) {
        std::fprintf(stderr, "%s: cannot use the path %s\n", tool, native);
        return std::nullopt;
    }
    return cp932;
}

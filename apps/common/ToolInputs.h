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

#include "apps/common/ShownText.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/FileIo.h"

// A whole number from lowest to highest; otherwise "TOOL: not a WHAT: TEXT".
inline std::optional<int> ReadToolNumber(const char* tool, const char* what, const char* text, int lowest,
                                         int highest) {
    const char* end = text + std::strlen(text);
    int value = 0;
    const auto [at, ec] = std::from_chars(text, end, value);
    if (ec == std::errc() && at == end && at != text && value >= lowest && value <= highest) return value;
    std::fprintf(stderr, "%s: not a %s: %s\n", tool, what, ShownText(text).c_str());
    return std::nullopt;
}

// Why a name that is no folder and no plain file cannot be read: "there is no such file", "the
// name is too long" or "it is not a plain file".
inline const char* WhyNoFile(const std::filesystem::path& path) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (ec == std::errc::filename_too_long) return "the name is too long";
    return exists ? "it is not a plain file" : "there is no such file";
}

// Whether the game folder exists; otherwise "TOOL: the game folder FOLDER does not exist" (or
// "... is not a folder", "... cannot be used: the name is too long").
inline bool GameFolderExists(const char* tool, const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    const bool exists = std::filesystem::exists(folder, ec);
    std::fprintf(stderr, "%s: the game folder %s %s\n", tool, ShownText(folder.native()).c_str(),
                 ec == std::errc::filename_too_long ? "cannot be used: the name is too long"
                 : exists                            ? "is not a folder"
                                                     : "does not exist");
    return false;
}

// Whether a file the user named can be read as WHAT ("a list file"): a plain file; otherwise
// "TOOL: PATH is a folder, not WHAT" or "TOOL: cannot read PATH: there is no such file" (or
// "it is not a plain file").
inline bool ToolFileReadable(const char* tool, const char* path, const char* what) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return true;
    if (std::filesystem::is_directory(path, ec))
        std::fprintf(stderr, "%s: %s is a folder, not %s\n", tool, ShownText(path).c_str(), what);
    else
        std::fprintf(stderr, "%s: cannot read %s: %s\n", tool, ShownText(path).c_str(), WhyNoFile(path));
    return false;
}

// Whether a file the user named can be written: its folder exists and the name is no folder;
// otherwise "TOOL: cannot write PATH: it is a folder", "... the folder FOLDER does not exist",
// "... FOLDER is not a folder" or "... the name is too long".
inline bool ToolFileWritable(const char* tool, const char* path) {
    std::error_code ec;
    const bool isFolder = std::filesystem::is_directory(path, ec);
    if (ec == std::errc::filename_too_long) {
        std::fprintf(stderr, "%s: cannot write %s: the name is too long\n", tool, ShownText(path).c_str());
        return false;
    }
    if (isFolder) {
        std::fprintf(stderr, "%s: cannot write %s: it is a folder\n", tool, ShownText(path).c_str());
        return false;
    }
    const std::filesystem::path folder = std::filesystem::absolute(path, ec).parent_path();
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        const std::string parent = ShownText(std::filesystem::path(path).parent_path().native());
        if (std::filesystem::exists(folder, ec))
            std::fprintf(stderr, "%s: cannot write %s: %s is not a folder\n", tool, ShownText(path).c_str(),
                         parent.c_str());
        else
            std::fprintf(stderr, "%s: cannot write %s: the folder %s does not exist\n", tool, ShownText(path).c_str(),
                         parent.c_str());
        return false;
    }
    return true;
}

// The whole of a file the user named as WHAT, at most maxBytes; otherwise the line of
// ToolFileReadable, or "TOOL: cannot read PATH" (no plain file, unreadable or too large).
inline std::optional<std::string> ReadToolFile(const char* tool, const char* path, const char* what,
                                               size_t maxBytes) {
    if (!ToolFileReadable(tool, path, what)) return std::nullopt;
    std::string bytes;
    if (platform::ReadWholeFile(path, maxBytes, bytes)) return bytes;
    std::fprintf(stderr, "%s: cannot read %s\n", tool, ShownText(path).c_str());
    return std::nullopt;
}

// The game path (CP932) of a native file path, absolute or relative to the current folder,
// for a program whose program folder is the root folder "/"; otherwise
// "TOOL: cannot use the path PATH" (a name the game's code page cannot hold).
inline std::optional<std::string> GamePathFromRoot(const char* tool, const char* native) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(native, ec).lexically_normal();
    std::string cp932;
    if (ec || !platform::TryUtf8ToCp932(full.relative_path().string(), cp932)) {
        std::fprintf(stderr, "%s: cannot use the path %s\n", tool, ShownText(native).c_str());
        return std::nullopt;
    }
    return cp932;
}

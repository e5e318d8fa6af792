#pragma once
// Checks of the inputs several programs of apps/ take, each refusal said in one line on
// standard error as "TOOL: ...".
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/encoding/Encoding.h"
#include "platform/files/FileIo.h"

// A whole number from lowest to highest; otherwise "TOOL: not a WHAT: TEXT".
inline std::optional<int> ReadToolNumber(const char* tool, const char* what, const char* text, int lowest,
                                         int highest) {
    const char* end = text + std::strlen(text);
    int value = 0;
    const auto [at, ec] = std::from_chars(text, end, value);
    if (ec == std::errc() && at == end && at != text && value >= lowest && value <= highest) return value;
    std::fprintf(stderr, "%s: not a %s: %s\n", tool, what, platform::PrintableText(text).c_str());
    return std::nullopt;
}

// Whether the game folder exists; otherwise "TOOL: the game folder FOLDER does not exist" (or
// "... is not a folder", "... cannot be used: the name is too long").
inline bool GameFolderExists(const char* tool, const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    const bool exists = std::filesystem::exists(folder, ec);
    std::fprintf(stderr, "%s: the game folder %s %s\n", tool, platform::PrintableText(folder.native()).c_str(),
                 ec == std::errc::filename_too_long ? "cannot be used: the name is too long"
                 : exists                            ? "is not a folder"
                                                     : "does not exist");
    return false;
}

// Whether no file could have the name: one of its parts ("/" or "\\" between them) is longer
// than a file name can be, or the whole longer than a path.
inline bool NameTooLong(std::string_view name) {
    if (name.size() >= PATH_MAX) return true;
    size_t part = 0;
    for (const char c : name) {
        part = c == '/' || c == '\\' ? 0 : part + 1;
        if (part > NAME_MAX) return true;
    }
    return false;
}

// A name the user gave, as a message shows it (no escape codes, no bytes that are not UTF-8).
inline std::string ShownName(const std::filesystem::path& name) { return platform::PrintableText(name.native()); }

// Whether a file the user named can be read as WHAT ("a list file"): a plain file; otherwise
// "TOOL: PATH is a folder, not WHAT" or "TOOL: cannot read PATH: there is no such file" (or
// "it is not a plain file", "the name is too long").
inline bool ToolFileReadable(const char* tool, const char* path, const char* what) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return true;
    const std::string shown = ShownName(path);
    if (std::filesystem::is_directory(path, ec)) {
        std::fprintf(stderr, "%s: %s is a folder, not %s\n", tool, shown.c_str(), what);
        return false;
    }
    const bool exists = std::filesystem::exists(path, ec);
    std::fprintf(stderr, "%s: cannot read %s: %s\n", tool, shown.c_str(),
                 exists                                  ? "it is not a plain file"
                 : ec == std::errc::filename_too_long ? "the name is too long"
                                                         : "there is no such file");
    return false;
}

// Whether a file the user named can be written (or replaced): otherwise "TOOL: cannot write
// PATH: WHY", WHY that of platform::WhyNotReplaceable (a folder, no plain file, a folder that
// does not exist or cannot be written to, a name too long).
inline bool ToolFileWritable(const char* tool, const char* path) {
    const std::string why = platform::WhyNotReplaceable(path);
    if (why.empty()) return true;
    std::fprintf(stderr, "%s: cannot write %s: %s\n", tool, ShownName(path).c_str(), ShownName(why).c_str());
    return false;
}

// Whether a file the user named can be read as WHAT and holds at most maxBytes (told by its
// size, before anything is read); otherwise the line of ToolFileReadable, or "TOOL: cannot
// read PATH: it holds more than MAX bytes, more than WHAT can".
inline bool ToolFileWithin(const char* tool, const char* path, const char* what, size_t maxBytes) {
    if (!ToolFileReadable(tool, path, what)) return false;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size <= maxBytes) return true;
    std::fprintf(stderr, "%s: cannot read %s: it holds more than %zu bytes, more than %s can\n", tool,
                 ShownName(path).c_str(), maxBytes, what);
    return false;
}

// The whole of a file the user named as WHAT, at most maxBytes; otherwise the line of
// ToolFileWithin, or "TOOL: cannot read PATH".
inline std::optional<std::string> ReadToolFile(const char* tool, const char* path, const char* what,
                                               size_t maxBytes) {
    if (!ToolFileWithin(tool, path, what, maxBytes)) return std::nullopt;
    std::string bytes;
    if (platform::ReadWholeFile(path, maxBytes, bytes)) return bytes;
    std::fprintf(stderr, "%s: cannot read %s\n", tool, ShownName(path).c_str());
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
        std::fprintf(stderr, "%s: cannot use the path %s\n", tool, ShownName(native).c_str());
        return std::nullopt;
    }
    return cp932;
}

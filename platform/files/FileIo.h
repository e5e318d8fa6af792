#pragma once
// Whole-file reading with a size cap, and writing that never loses the previous file.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reads a regular file of at most maxBytes bytes into out. False when the file is missing,
// not a regular file, larger than maxBytes, or a read fails (out is then empty).
bool ReadWholeFile(const std::filesystem::path& path, size_t maxBytes, std::string& out);

// Reads at most maxBytes from the start of a regular file into out (less when the file is
// shorter); what follows is left unread. False when the file is missing, not a regular file
// or a read fails (out is then empty).
bool ReadFileStart(const std::filesystem::path& path, size_t maxBytes, std::string& out);

// Why a file cannot be made or replaced at path, as the end of a line to the user: "it is a
// folder", "it is not a plain file" (a device, a pipe or a socket, which is never replaced),
// "the folder F does not exist", "the folder F is not a folder", "the folder F cannot be
// written to", "the name is too long" or "it names no file" (an empty name); empty when it can be written. F is the folder as path
// names it.
std::string WhyNotReplaceable(const std::filesystem::path& path);

// Writes bytes to a temporary file beside path, flushes it to disk and renames it over path.
// Only a plain file (or nothing) at path is replaced. On failure the old file is left as it
// was, the temporary file is removed, and why (when given) is set to the reason: that of
// WhyNotReplaceable, "the file system is full", or the system's.
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes, std::string* why = nullptr);

// Keeps a file under a new name beside it: the first of path + suffix, then path + suffix +
// ".2" up to ".99", that names nothing yet (no file is ever replaced). The new path, or
// nothing when the file could not be moved.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string_view suffix);

// Removes from folder (not below it) the temporary files that WriteFileReplacing leaves when
// the program is killed mid-write; other files stay. Returns how many were removed. Only the
// one running copy of a program may call it for its folders.
size_t RemoveStaleReplacingFiles(const std::filesystem::path& folder);

}  // namespace platform

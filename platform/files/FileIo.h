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

// Writes bytes to a temporary file beside path, flushes it to disk and renames it over path.
// On failure the old file is left as it was and the temporary file is removed.
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes);

// Keeps a file under a new name beside it: the first of path + suffix, then path + suffix +
// ".2" up to ".99", that names nothing yet (no file is ever replaced). The new path, or
// nothing when the file could not be moved.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string_view suffix);

// Removes from folder (not below it) the temporary files that WriteFileReplacing leaves when
// the program is killed mid-write; other files stay. Returns how many were removed. Only the
// one running copy of a program may call it for its folders.
size_t RemoveStaleReplacingFiles(const std::filesystem::path& folder);

}  // namespace platform

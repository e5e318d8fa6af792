#pragma once
// Opening the game's Windows-style paths ("Data\Sprite.dat", CP932 names) on this system.
//
// The program folder is the folder that holds the executable; every game path is resolved
// inside it. Tests and tools may point it elsewhere with SetProgramFolder. The game's own
// text for the program folder is "." so that paths built as "%s\Data\..." stay relative.
//
// Resolution: the CP932 path is converted to UTF-8 first (a trail byte may be 0x5C), then
// "\" and "/" separate components. Absolute paths and drive names are refused; a ".."
// component goes back up one component, and one that would climb above the program folder is
// refused; empty and "." components are skipped, and spaces and dots at the end of the last
// component are dropped, as the system drops them. Each component matches an existing entry
// without regard to letter case (ASCII and full-width Latin, Greek, Cyrillic and Roman-numeral
// letters, all a CP932 name can hold in two cases); an exact match wins,
// otherwise the first match in name order. Entries named in raw CP932 bytes match too.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// The folder of the running executable, or the folder set by SetProgramFolder.
std::filesystem::path GetProgramFolder();

// Replaces the program folder (tests, tools); an empty path restores the executable's folder.
void SetProgramFolder(const std::filesystem::path& folder);

enum class PathUse {
    Read,   // every component must exist; the last is not a folder
    Write,  // the folders must exist; the last component may be new
};

// The native path for a game path, or nothing when it is refused or not found.
std::optional<std::filesystem::path> ResolveGamePath(std::string_view cp932Path, PathUse use);

// fopen for a game path: null when the path is refused, not found, or cannot be opened.
// Modes with 'w' or 'a' resolve for writing, the others for reading.
FILE* OpenGameFile(std::string_view cp932Path, const char* mode);

// Writes bytes as the whole file at a game path (through a temporary file, so the previous file
// is kept when the write fails); false when the path is refused or the write fails.
bool WriteGameFile(std::string_view cp932Path, std::string_view bytes);

}  // namespace platform

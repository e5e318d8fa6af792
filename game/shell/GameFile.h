#pragma once
// Reading and writing the game's own files (settings, saves, replays) by game path: reads are
// capped, writes go to a temporary file renamed over the old one.
#include <cstddef>
#include <string>
#include <string_view>

// The whole file at the CP932 game path; false when it is refused, missing, not a regular
// file or larger than maxBytes (out is then empty).
bool ReadGameFile(const std::string& cp932Path, size_t maxBytes, std::string& out);

// At most maxBytes from the start of the file at the CP932 game path (less when the file is
// shorter; what follows is not read); false when it is refused, missing or not a regular file
// (out is then empty).
bool ReadGameFileStart(const std::string& cp932Path, size_t maxBytes, std::string& out);

// Whether a file is at the CP932 game path.
bool GameFileExists(const std::string& cp932Path);

// Moves the file at the CP932 game path aside, to its name followed by suffix (".2" and so on
// after that when the name is taken); the new name (UTF-8), or "" when it could not be moved.
std::string KeepGameFileAside(const std::string& cp932Path, std::string_view suffix);


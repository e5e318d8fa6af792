#pragma once
// Network play's player profiles, kept in a file of their own in the program folder
// ("Profiles.dat"), apart from the campaign's saves: i32 count, i32 selected profile (-1
// none), then the 36-byte profiles (name[20], four i32), as many as there are. Written through
// a temporary file; read as far as its count reaches.
#include <string>

class CPlayerData;

namespace profile_file {

constexpr const char* kFileName = "\\Profiles.dat";

// Replaces the player data's profiles and selection with the file's; false, changing
// nothing, when the file is missing or damaged (a negative count, fewer records than its
// count, a selection past them). Bytes after the records are not read.
bool Load(const std::string& folder, CPlayerData& player);
bool Save(const std::string& folder, CPlayerData& player);

}  // namespace profile_file

#pragma once
// Network play's player profiles, kept in a file of their own in the program folder
// ("Profiles.dat"), apart from the campaign's saves: i32 count, i32 selected profile (-1
// none), then the 36-byte profiles (name[20], four i32). Written through a temporary file.
#include <string>

class CPlayerData;

namespace profile_file {

constexpr const char* kFileName = "\\Profiles.dat";
constexpr int kMaxProfiles = 10000;

// Replaces the player data's profiles and selection with the file's; false, changing
// nothing, when the file is missing or damaged.
bool Load(const std::string& folder, CPlayerData& player);
bool Save(const std::string& folder, CPlayerData& player);

}  // namespace profile_file

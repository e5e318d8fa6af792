#pragma once
// Network play's player profiles, kept in a file of their own in the program folder
// ("Profiles.dat"), apart from the campaign's saves: i32 count, i32 selected profile (-1
// none), then the 36-byte profiles (name[20], four i32), as many as there are. Written through
// a temporary file; read as far as its count reaches.
#include <string>

class CPlayerData;

namespace profile_file {

constexpr const char* kFileName = "\\Profiles.dat";

enum LoadResult { kLoaded, kNoFile, kUnreadable };

// Replaces the player data's profiles with the file's and selects the file's selection; one
// that names none of them leaves the player data's selected index as it was. A file that cannot
// be read (too short for its count, a negative count) changes nothing and is moved aside, to its
// name followed by ".damaged", which is said on the standard error. Bytes after the records are
// not read.
LoadResult Load(const std::string& folder, CPlayerData& player);
// Writes the player data's profiles; false, writing nothing, when the file there cannot be
// read (one that could not be moved aside is never written over) or cannot be replaced.
bool Save(const std::string& folder, CPlayerData& player);

}  // namespace profile_file

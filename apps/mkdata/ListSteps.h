#pragma once
// Steps that build the list files of the Data tree from data/lists.
#include "apps/mkdata/BuildStep.h"
#include "game/data/ListFile.h"

// The most of a list's UTF-8 source that is read, told by its size before it is read: what
// becomes a text the game's list loader takes (a character of 3 UTF-8 bytes is 2 in CP932).
constexpr size_t kMaxListSourceBytes = kMaxListTextBytes / 2 * 3;

std::vector<BuildStep> ListBuildSteps();

// The list texts of a source folder that are not there (every list when the folder is not).
std::vector<std::filesystem::path> MissingListSources(const std::filesystem::path& source);

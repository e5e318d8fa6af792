#pragma once
// Steps that build the list files of the Data tree from data/lists.
#include "apps/mkdata/BuildStep.h"

std::vector<BuildStep> ListBuildSteps();

// The list texts of a source folder that are not there (every list when the folder is not).
std::vector<std::filesystem::path> MissingListSources(const std::filesystem::path& source);

#pragma once
// The console's image pack Data\Console.dat: the instrument images with every rectangle the
// panels read drawn as its own framed picture over a magenta checker, so that a misplaced
// source rectangle shows at once.
#include <filesystem>
#include <vector>

#include "apps/mkdata/BuildStep.h"

bool WriteConsolePack(const std::filesystem::path& file);
std::vector<BuildStep> ConsoleBuildSteps();

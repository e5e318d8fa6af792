#pragma once
// Steps that build the list files of the Data tree from data/lists.
#include "apps/mkdata/BuildStep.h"

std::vector<BuildStep> ListBuildSteps();

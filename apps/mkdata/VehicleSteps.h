#pragma once
// The frame-information files (".PRM" beside the model) of the vehicles the unit list names.
#include <vector>

#include "apps/mkdata/BuildStep.h"

std::vector<BuildStep> VehicleBuildSteps();

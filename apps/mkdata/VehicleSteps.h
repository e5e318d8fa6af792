#pragma once
// The models of the units the unit list names (the power loaders' aside) and the
// frame-information files (".PRM" beside the model) of the classes that read one.
#include <vector>

#include "apps/mkdata/BuildStep.h"

std::vector<BuildStep> VehicleBuildSteps();

#pragma once
// The projectile parameter files beside the sample projectile models.
#include "apps/mkdata/BuildStep.h"

#include <cstdint>
#include <string>
#include <vector>

// The trail of every sample projectile follows its third frame, the flare at its tail.
constexpr int32_t kSampleTrailFrame = 2;

// A projectile parameter file: version 1 and the trail frame index, little-endian.
std::string BulletParamFile(int32_t trailFrame);

// Runs after the bullet models are written.
std::vector<BuildStep> BulletBuildSteps();

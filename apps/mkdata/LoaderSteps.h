#pragma once
// The power-loader model of the sample Data tree and its frame-information file.
//
// Frames, in the order of the frame list (the positions the frame-information file names):
//   0 Root, 1 Legs (turned by the walking twist), 2 LegL, 3 LegR, 4 UpperBody (child of Legs,
//   turned by the aim and its own twist), 5 to 15 Mount00 to Mount10 (weapon slots 0 to 10),
//   16 GripL (id 351), 17 GripR (id 352).
// The animation ranges name channel frames; the model carries no key frames, so the ranges
// only time the machine's states.
#include <cstdint>
#include <string>
#include <vector>

#include "apps/mkdata/BuildStep.h"

class CModelCache;

namespace loader_model {

constexpr int32_t kLegsFrame = 1;
constexpr int32_t kUpperBodyFrame = 4;
constexpr int32_t kFirstMountFrame = 5;
constexpr int kRanges = 17;

// First and last frame of each animation range.
extern const int32_t kAnimStart[kRanges];
extern const int32_t kAnimEnd[kRanges];

}  // namespace loader_model

void FillLoaderModel(CModelCache& image);
// The 192-byte frame-information file of the loader model.
std::string LoaderFrameInfo();

// Every power loader of the unit list (its model file and the file beside it with "PRM").
std::vector<BuildStep> LoaderBuildSteps();

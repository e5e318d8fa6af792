#pragma once
// The power-loader model of the sample Data tree and its frame-information file.
//
// One unit is a metre: the machine stands about 9 units tall on its feet (the model's origin),
// its head just under the view camera's target, on short legs under a full-size upper body.
// The upper-body frame turns at the waist, 2.6 units up; the hand mounts of the raised arms and
// the shoulder mounts stand about 6 units above it, so that a round fired from them along the
// upper body's aim passes the height the aim was taken at, 6 units higher.
//
// Frames, in the order of the frame list (the positions the frame-information file names):
//   0 Root; 1 Legs (turned by the walking twist); 2 Hips (channel 7: bob, crouch, sway);
//   3 the pelvis; 4 UpperBody (turned by the aim and its own twist) with the chest, cockpit,
//   visor and back pack; the shoulders (channels 5 and 6) with their plates; the arms
//   (channels 3 and 4: upper arm, forearm, hand); the legs (channels 1 and 2: thigh, shin,
//   foot); then Mount00 to Mount10 (weapon slots 0 to 10: hands, shoulders, pockets, body) and
//   GripL and GripR (ids 351 and 352, on the shoulders).
// The hand mounts are turned against the raised arm's pose, so that a raised hand weapon points
// along the upper body's aim; hanging, it points down along the arm.
// Every jointed frame carries a key per tick over the animation ranges below: standing, the walk
// and the walk back, the five dashes, the five raises and the collapse of the destruction.
#include <cstdint>
#include <string>
#include <vector>

#include "apps/mkdata/BuildStep.h"

class CModelCache;

namespace loader_model {

constexpr int32_t kLegsFrame = 1;
constexpr int32_t kHipsFrame = 2;
constexpr int32_t kUpperBodyFrame = 4;
constexpr int32_t kFirstMountFrame = 36;
constexpr int32_t kGripFrames[2] = {47, 48};
constexpr int kRanges = 17;

// First and last frame of each animation range.
extern const int32_t kAnimStart[kRanges];
extern const int32_t kAnimEnd[kRanges];

}  // namespace loader_model

void FillLoaderModel(CModelCache& image);
// The 192-byte frame-information file of the loader model.
std::string LoaderFrameInfo();

// Every power loader of the unit list (its model file and the file beside it with "PRM"), and
// the plate texture their parts share.
std::vector<BuildStep> LoaderBuildSteps();

#pragma once
// The power-loader model of the sample Data tree and its frame-information file.
//
// One unit is a metre: the machine stands about 10 units tall on its feet (the model's origin),
// its head about the view camera's target, on short legs under a full-height upper body. The
// chase camera sees it from behind, so it is slim (about 3.3 wide: a narrow chest, the shoulders,
// arms and weapons close to it, the legs close under narrow hips) and the player sees past it.
// The upper-body frame turns at the waist, 2.6 units up; the hand mounts of the raised arms and
// the shoulder mounts stand about 6 units above it, so that a round fired from them along the
// upper body's aim passes the height the aim was taken at, 6 units higher.
//
// Frames, in the order of the frame list (the positions the frame-information file names):
//   0 Root; 1 Legs (turned by the walking twist); 2 Hips (channel 7: bob, crouch, sway);
//   3 the pelvis; 4 UpperBody (turned by the aim and its own twist) with the chest, cockpit,
//   visor, sensor mast and back pack; the shoulders (channels 5 and 6) with their plates; the
//   arms (channels 3 and 4: upper arm, forearm, hand); the legs (channels 1 and 2: thigh, shin,
//   foot); then Mount00 to Mount10 (weapon slots 0 to 10: hands, shoulders, pockets, body),
//   GripL and GripR (ids 351 and 352, on the shoulders), and last the livery's stripes.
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

// The paint of one loader kind, so that a player tells friend from foe at a glance: the plates,
// the joints and other dark parts, the shoulder plates and head, and bright stripes across the
// back pack, the chest and round the head (1 to 3 of them).
struct LoaderLivery {
    uint32_t hull = 0xFF9CB0C8;
    uint32_t trim = 0xFF3C4450;
    uint32_t accent = 0xFF2A62D8;
    uint32_t marking = 0xFFF4F4F4;
    int stripes = 1;
};

// The livery of a kind (its place among the different model files of its side's power loaders)
// of a side (the unit list's country: 0 the player's, 1 the enemy's, others of no side).
LoaderLivery LoaderLiveryOf(int side, int kind);

void FillLoaderModel(CModelCache& image, const LoaderLivery& livery = LoaderLiveryOf(0, 0));
// The 192-byte frame-information file of the loader model.
std::string LoaderFrameInfo();

// Every power loader of the unit list (its model file, in its side's livery, and the file beside
// it with "PRM"), and the plate texture their parts share.
std::vector<BuildStep> LoaderBuildSteps();

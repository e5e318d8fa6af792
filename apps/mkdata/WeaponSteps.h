#pragma once
// The weapon models of the sample Data tree, their frame-information files and the mounting
// brackets of the shoulder weapons.
//
// Frames, in the order of the frame list (the positions the frame-information file names):
//   0 Root, 1 Body (box), 2 Barrel (box, id 857), 3 Muzzle, 4 EjectL, 5 EjectR.
// Besides the files of the listed models, Data\Weapon holds two damaged frame-information
// files for tests: "Test_Short.PRM" (cut after the muzzle) and "Test_Old.PRM" (version 0).
#include <cstdint>
#include <string>
#include <vector>

#include "apps/mkdata/BuildStep.h"

class CModelCache;

namespace weapon_model {

constexpr int32_t kMuzzleFrame = 3;
constexpr int32_t kEjectLeftFrame = 4;
constexpr int32_t kEjectRightFrame = 5;
constexpr int32_t kFrameCount = 6;

}  // namespace weapon_model

void FillWeaponModel(CModelCache& image);
// The 44-byte frame-information file of the weapon model: version 1, the muzzle as frame 0,
// frames 1 to 7 none, the two ejection ports.
std::string WeaponFrameInfo(int32_t version = 1);
// The same cut after the first eight bytes of frame positions.
std::string ShortWeaponFrameInfo();

// Every weapon model of the weapon list with its frame-information file, the brackets and
// the damaged test files.
std::vector<BuildStep> WeaponBuildSteps();

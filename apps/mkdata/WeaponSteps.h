#pragma once
// The weapon models of the sample Data tree, their frame-information files and the mounting
// brackets of the shoulder weapons.
//
// Frames, in the order of the frame list (the positions the frame-information file names):
//   0 Root, 1 Body (box), 2 Barrel (a drum, id 857), 3 Muzzle, 4 EjectL, 5 EjectR, 6 Tube (box),
//   7 Muzzle2 (beside the first; only a gun that turns from muzzle to muzzle fires it).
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
constexpr int32_t kSecondMuzzleFrame = 7;
constexpr int32_t kFrameCount = 8;

}  // namespace weapon_model

void FillWeaponModel(CModelCache& image);
// The 44-byte frame-information file of the weapon model: version 1, the two muzzles as
// frames 0 and 1, frames 2 to 7 none, the two ejection ports.
std::string WeaponFrameInfo(int32_t version = 1);
// The same cut after the first eight bytes of frame positions.
std::string ShortWeaponFrameInfo();

// Every weapon model of the weapon list with its frame-information file, the brackets and
// the damaged test files.
std::vector<BuildStep> WeaponBuildSteps();

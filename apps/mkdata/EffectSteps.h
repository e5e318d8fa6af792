#pragma once
// The models of the effect list and of the projectiles that fly as models.
//
// Effect models (Data/Effect, each with its atlas texture "<model name>.tga" beside it):
//   weapon firing  a flame strip: one mesh frame of two crossed quads along +z (the muzzle's
//                  forward axis); the texture is a column of cells, 0.25 high for every record
//                  but the second, whose cells are 0.1640625 high;
//   impact         one camera-facing quad showing a cell of a 4 x 4 atlas, raised by 0.3 of its
//                  size so that a blast on the ground does not sink half into it;
//   trail          a row of camera-facing segment quads under a bare root frame, each showing
//                  a cell of a strip of 8 cells (0.125 wide);
//   explosion      one camera-facing quad showing a cell of an 8 x 8 atlas (raised by 0.35);
//                  both fires stand 0.3 of their size nearer the camera than their centre;
//   smoke, unit movement: like the impact (no effect class makes them).
// Projectile models (Data/Bullet, the shell, grenade, missile and rocket sections): Root,
// Body, the flame "Frame3_000bMFlare_Layer1" at the tail (the frame the trails follow), then
// the nose and the fins.
#include "apps/mkdata/BuildStep.h"

#include <vector>

// Runs after the lists are compiled and the generic models are written.
std::vector<BuildStep> EffectBuildSteps();

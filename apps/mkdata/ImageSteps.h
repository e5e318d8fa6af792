#pragma once
// The step that draws the menu pictures and packs them into Data/Sprite.dat: the common top
// image, the mouse cursor and the title screen.
#include "apps/mkdata/BuildStep.h"

std::vector<BuildStep> ImageBuildSteps();

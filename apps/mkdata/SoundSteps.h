#pragma once
// Steps that synthesize the sound-effect samples (both quality folders) and the music that the
// sound and music lists name. They read the lists the list steps wrote.
#include "apps/mkdata/BuildStep.h"

std::vector<BuildStep> SoundBuildSteps();

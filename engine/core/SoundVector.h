#pragma once
// Engine vectors handed to the audio layer.
#include "engine/core/Vector3.h"
#include "platform/audio/AudioDevice.h"

inline AudioVector ToAudio(const CVector3& v) { return {v.x, v.y, v.z}; }

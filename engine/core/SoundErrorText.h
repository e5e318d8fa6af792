#pragma once
// Text of a sound library error code (0 to 18), for the log lines.
#include <cstdint>

const char* SOUND_GetErrorText(int32_t code);

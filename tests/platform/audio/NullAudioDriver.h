#pragma once
// Sound tests never reach a real sound card: unless the environment names OpenAL drivers,
// the null driver is used. Runs before main, ahead of the first OpenAL call.
#include <cstdlib>

namespace {
[[maybe_unused]] const bool g_nullAudioDriver = setenv("ALSOFT_DRIVERS", "null", 0) == 0;
}

#pragma once
// Keeps the sound libraries' own diagnostics off the terminal: ALSA's error lines (a machine
// without a sound card gets a screenful while OpenAL probes for one) and OpenAL Soft's log.
// The program says itself what the player needs to know (no sound device: it plays silent).
// A log level the user sets in ALSOFT_LOGLEVEL stays in force.
namespace platform {

// Call before the first OpenAL call of the process; later calls do nothing.
void QuietSoundLibraries();

}  // namespace platform

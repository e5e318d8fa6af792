#pragma once
// Keeps the sound libraries' own diagnostics off the terminal: ALSA's error lines (a machine
// without a sound card gets a screenful while OpenAL probes for one) and OpenAL Soft's log.
// The program says itself what the player needs to know (no sound device: it plays silent).
// A log level the user sets in ALSOFT_LOGLEVEL stays in force.
namespace platform {

// Every OpenAL user calls this first: before the process's first OpenAL call it quietens the
// libraries, and it waits for what StartSoundLibraries began.
void QuietSoundLibraries();

// Begins OpenAL's one-time start-up (its configuration, and loading and probing its backends:
// most of the time opening a sound device takes, the more so where there is none) on a thread
// of its own, for a program that opens its device a while later. Only that thread calls OpenAL
// until the next QuietSoundLibraries call, which every OpenAL user makes first, joins it.
// Later calls do nothing.
void StartSoundLibraries();

}  // namespace platform

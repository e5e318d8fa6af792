/*
 * Turns a sound library error code into English text by table lookup.
 */
#include "engine/core/SoundErrorText.h"

namespace {

// The position of a text is its code, so entries must keep their order: code 9 gives "File not
// found". Inserting one shifts every text after it.
const char* const kErrorTexts[] = {
    "No errors",
    "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
    "This command failed because FSOUND_Init was not called",
    "Error initializing output device.",
    "The output device is already in use and cannot be reused.",
    "Playing the sound failed.",
    "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
    "Error setting cooperative level for hardware.",
    "Error creating hardware sound buffer.",
    "File not found",
    "Unknown file format",
    "Error loading file",
    "Not enough memory ",
    "The version number of this file format is not supported",
    "An invalid parameter was passed to this function",
    "Tried to use an EAX command on a non EAX enabled channel or output.",
    "Failed to allocate a new channel",
    "Recording not supported on this device",
    "Required Mediaplayer codec is not installed",
};

} // namespace

const char* SOUND_GetErrorText(int32_t code)
{
    constexpr int32_t count = sizeof(kErrorTexts) / sizeof(kErrorTexts[0]);
    // The table has 19 texts, so 18 is the last valid code; -1 and 19 get the fallback, never a
    // null pointer.
    if (code < 0 || code >= count)
        return "Unknown error";
    return kErrorTexts[code];
}

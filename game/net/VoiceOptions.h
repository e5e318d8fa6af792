#pragma once
// What the session wrappers hand to voice chat: the devices a voice client opens (the sound
// card's by default) and the host's clock in milliseconds (the steady clock by default), which
// paces each talker's packets. Tests put synthetic devices and a clock of their own here.
#include <cstdint>
#include <functional>

#include "platform/voice/VoiceDevices.h"

struct VoiceOptions {
    platform::voice::VoiceDeviceFactory devices = platform::voice::OpenVoiceDevices;
    std::function<uint64_t()> clockMs;  // empty: the steady clock
};

#pragma once
// Log texts (CP932) for the result codes of the session and voice layers' original
// interfaces, and for this system's own join results. A code that is not listed gives
// "定義されていないエラーです。".
#include <cstdint>

#include "platform/net/Transport.h"

const char* DXPLAY_ErrorText(int32_t code);
const char* DXPVOICE_ErrorText(int32_t code);
const char* JoinResultText(platform::net::JoinResult result);

#pragma once
// Texts of the input devices' result codes (DirectInput's HRESULT values), for the debug log.
#include <cstdint>

// The text of a result code (UTF-8); "定義されていないエラーです。" for an unknown one.
const char* DINPUT_GetErrorText(int32_t result);

#pragma once
// Results of the input devices, with DirectInput's HRESULT values so that the engine can log
// them through its DirectInput text table.
#include <cstdint>

namespace platform {

using InputResult = int32_t;

constexpr InputResult DI_OK = 0;
constexpr InputResult DI_BUFFEROVERFLOW = 0x00000001;  // S_FALSE: some buffered data was lost
constexpr InputResult DIERR_NOTFOUND = static_cast<int32_t>(0x80070002);
constexpr InputResult DIERR_OTHERAPPHASPRIO = static_cast<int32_t>(0x80070005);
constexpr InputResult DIERR_NOTACQUIRED = static_cast<int32_t>(0x8007000C);
constexpr InputResult DIERR_NOTINITIALIZED = static_cast<int32_t>(0x80070015);
constexpr InputResult DIERR_INPUTLOST = static_cast<int32_t>(0x8007001E);
constexpr InputResult DIERR_INVALIDPARAM = static_cast<int32_t>(0x80070057);
constexpr InputResult DIERR_UNPLUGGED = static_cast<int32_t>(0x80040209);
constexpr InputResult DIERR_GENERIC = static_cast<int32_t>(0x80004005);

constexpr bool Succeeded(InputResult result) { return result >= 0; }

}  // namespace platform

#pragma once
// The names the key configuration shows for key binding codes: keyboard codes 1-0xED and
// mouse buttons 1-8 (n << 16).
#include <cstdint>

// The code's name (CP932), "" for the one named code without text (0x90), null for a code
// without a name.
const char* KeyName(int32_t code);

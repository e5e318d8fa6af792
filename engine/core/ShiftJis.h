#pragma once
// Shift-JIS helpers of the data lists: lead bytes, and whole-string conversions between the
// game's code page (CP932) and UTF-16.
#include <cstddef>
#include <string_view>

// True for 0x81-0x9F and 0xE0-0xFE.
constexpr bool IsSjisLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFE);
}

// The position of the last '\' of CP932 text that is a character of its own (not the trail
// byte of a double-byte character such as "表"); npos when there is none.
size_t FindLastBackslash(std::string_view cp932);

// Converts the zero-terminated UTF-16 text source to CP932 in destination (size in bytes).
// Returns the bytes written including the terminator; with size 0, the bytes needed; 0 when
// destination is too small (nothing is written) or a pointer is null. Unmappable characters
// become '?'.
int ToMultiByte(char* destination, int size, const char16_t* source);

// Converts the zero-terminated CP932 text source to UTF-16 in destination (size in characters),
// with the same results as ToMultiByte. Bytes that do not decode become U+FFFD.
int ToWideChar(char16_t* destination, int size, const char* source);

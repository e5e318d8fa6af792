#pragma once
// CP932 (the Windows variant of Shift-JIS) to and from UTF-8 and UTF-16. Game text stays
// CP932 bytes; these convert at the program's edges (drawing, file names, captions, logs).
#include <string>
#include <string_view>

namespace platform {

// CP932 bytes to UTF-8. Bytes that do not decode become U+FFFD; conversion never fails.
std::string Cp932ToUtf8(std::string_view cp932);

// UTF-8 to CP932 bytes. Characters CP932 cannot hold become '?'.
std::string Utf8ToCp932(std::string_view utf8);

// CP932 bytes to UTF-16 code units, for text drawing.
std::u16string Cp932ToUtf16(std::string_view cp932);

// UTF-16 code units to CP932 bytes. Characters CP932 cannot hold become '?'.
std::string Utf16ToCp932(std::u16string_view utf16);

// Strict forms: false when the input does not convert completely.
bool TryCp932ToUtf8(std::string_view cp932, std::string& out);
bool TryUtf8ToCp932(std::string_view utf8, std::string& out);

// True for a CP932 lead byte (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsSjisLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Cuts CP932 text to at most maxBytes bytes without splitting a double-byte character.
std::string_view CutAtCharBoundary(std::string_view cp932, size_t maxBytes);

// Compares two CP932 texts without regard to letter case (ASCII and full-width Latin, Greek,
// Cyrillic and Roman-numeral letters); trail bytes are never folded.
bool EqualsIgnoreCaseCp932(std::string_view a, std::string_view b);

// Text from outside (a file name, a line of a file) made safe to print on a terminal: UTF-8
// characters are kept; control characters (escape codes among them) and bytes that are not
// UTF-8 are written as \xNN.
std::string PrintableText(std::string_view bytes);

}  // namespace platform

// A UTF-8 source literal as CP932 bytes, converted once per call site and kept:
//   const char* tag = SJIS("＜メニュー＞");
#define SJIS(utf8_literal)                                                         \
    ([]() -> const char* {                                                         \
        static const std::string converted = ::platform::Utf8ToCp932(utf8_literal); \
        return converted.c_str();                                                  \
    }())

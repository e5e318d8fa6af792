/*
 * Converts whole strings between CP932 and UTF-16 and searches CP932 paths. Both conversions go
 * through the platform functions, and CopyOut then applies one set of size rules to either result.
 */
#include "engine/core/ShiftJis.h"

#include "platform/encoding/Encoding.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Copies text and its terminator into destination as the conversion functions report it.
template <typename Char>
int CopyOut(Char* destination, int size, const std::basic_string<Char>& text) {
    const size_t needed = text.size() + 1;
    // The result is an int, so a longer text cannot be reported and counts as a failure.
    if (size < 0 || needed > static_cast<size_t>(INT32_MAX)) {
        return 0;
    }
    if (size == 0) {
        return static_cast<int>(needed);
    }
    // With "abc" needed is 4: size 4 fits, size 3 returns 0.
    if (needed > static_cast<size_t>(size)) {
        return 0;
    }
    std::copy(text.begin(), text.end(), destination);
    destination[text.size()] = Char(0);
    return static_cast<int>(needed);
}

}  // namespace

int ToMultiByte(char* destination, int size, const char16_t* source) {
    // A size query also needs a non-null destination, as this test comes before size is looked at.
    if (destination == nullptr || source == nullptr) {
        return 0;
    }
    return CopyOut(destination, size, platform::Utf16ToCp932(source));
}

int ToWideChar(char16_t* destination, int size, const char* source) {
    if (destination == nullptr || source == nullptr) {
        return 0;
    }
    return CopyOut(destination, size, platform::Cp932ToUtf16(source));
}

size_t FindLastBackslash(std::string_view cp932) {
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < cp932.size(); ++i) {
        const auto c = static_cast<unsigned char>(cp932[i]);
        if (IsSjisLeadByte(c)) {
            // The trail byte is stepped over because it can be 0x5C, the code of '\'.
            ++i;
        } else if (c == '\\') {
            found = i;
        }
    }
    return found;
}

#pragma once
// Text from the command line or a file (a line that could not be read, a stray word), as a
// program's message shows it: printable as platform::PrintableText makes it (control
// characters and bytes that are not UTF-8 as \xNN) and cut off with "..." past maxChars
// characters, so that a message stays one short line.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/encoding/Encoding.h"

inline std::string ShownText(std::string_view text, size_t maxChars = 200) {
    const std::string shown = platform::PrintableText(text);
    size_t chars = 0;
    for (size_t at = 0; at < shown.size(); ++at) {
        // A character starts at every byte but a UTF-8 continuation byte.
        if ((static_cast<unsigned char>(shown[at]) & 0xC0) == 0x80) continue;
        if (chars++ == maxChars) return shown.substr(0, at) + "...";
    }
    return shown;
}

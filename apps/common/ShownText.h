#pragma once
// Names and text from the command line or a file, as a program's message shows them: printable
// UTF-8 as it is; every other byte (control characters and the escape codes they start, C1
// controls, bytes that are not UTF-8) as \xNN; and past maxChars characters cut off with "...".
// A message so stays one line that sends nothing to the terminal but its text.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace tooltext {

// The length of the printable UTF-8 character at the start of text (1 to 4 bytes), or 0.
inline size_t PrintableCharLength(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    size_t length = 0;
    unsigned int code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
    if (length == 0 || text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    const unsigned int least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool c1Control = code >= 0x80 && code <= 0x9F;
    if (code < least[length] || code > 0x10FFFF || surrogate || c1Control) return 0;
    return length;
}

}  // namespace tooltext

inline std::string ShownText(std::string_view text, size_t maxChars = 200) {
    std::string shown;
    size_t chars = 0;
    for (size_t at = 0; at < text.size(); ++chars) {
        if (chars == maxChars) return shown + "...";
        const size_t length = tooltext::PrintableCharLength(text.substr(at));
        if (length > 0) {
            shown.append(text.substr(at, length));
            at += length;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[at++]));
            shown += escaped;
        }
    }
    return shown;
}

#include "platform/encoding/Encoding.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <string>
#include <vector>

namespace platform {
namespace {

enum class Source { Utf8, Cp932, Utf16 };

// Length of the input character at p that failed to convert, so that one replacement stands
// for one character.
size_t BadCharLength(Source source, const char* p, size_t left) {
    unsigned char c = static_cast<unsigned char>(*p);
    size_t n = 1;
    switch (source) {
    case Source::Utf8:
        n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        break;
    case Source::Cp932:
        n = IsSjisLeadByte(c) ? 2 : 1;
        break;
    case Source::Utf16: {
        // A surrogate pair stands for one character.
        auto isSurrogate = [&](size_t i, unsigned char high) {
            return left > i + 1 && (static_cast<unsigned char>(p[i + 1]) & 0xFC) == high;
        };
        n = isSurrogate(0, 0xD8) && isSurrogate(2, 0xDC) ? 4 : 2;
        break;
    }
    }
    return std::min(n, left);
}

const char* SourceName(Source source) {
    switch (source) {
    case Source::Utf8:
        return "UTF-8";
    case Source::Cp932:
        return "CP932";
    case Source::Utf16:
        return "UTF-16LE";
    }
    return "";
}

// One conversion; on an invalid or incomplete sequence either fails (strict) or puts the
// replacement and skips the offending character.
bool Convert(const char* to, Source from, std::string_view in, std::string& out, bool strict,
             std::string_view replacement) {
    out.clear();
    iconv_t cd = iconv_open(to, SourceName(from));
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[1024];
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, sizeof buffer - dstLeft);
        if (r != static_cast<size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            continue;
        }
        if (strict) {
            ok = false;
            break;
        }
        out.append(replacement);
        size_t skip = BadCharLength(from, src, srcLeft);
        src += skip;
        srcLeft -= skip;
    }
    iconv_close(cd);
    return ok;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
    std::string out;
    Convert("UTF-8", Source::Cp932, cp932, out, false, "\xEF\xBF\xBD");
    return out;
}

std::string Utf8ToCp932(std::string_view utf8) {
    std::string out;
    Convert("CP932", Source::Utf8, utf8, out, false, "?");
    return out;
}

std::u16string Cp932ToUtf16(std::string_view cp932) {
    std::string bytes;
    Convert("UTF-16LE", Source::Cp932, cp932, bytes, false, std::string_view("\xFD\xFF", 2));
    std::u16string out(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return out;
}

std::string Utf16ToCp932(std::u16string_view utf16) {
    std::string bytes(utf16.size() * 2, '\0');
    for (size_t i = 0; i < utf16.size(); ++i) {
        bytes[2 * i] = static_cast<char>(utf16[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(utf16[i] >> 8);
    }
    std::string out;
    Convert("CP932", Source::Utf16, bytes, out, false, "?");
    return out;
}

bool TryCp932ToUtf8(std::string_view cp932, std::string& out) {
    return Convert("UTF-8", Source::Cp932, cp932, out, true, {});
}

bool TryUtf8ToCp932(std::string_view utf8, std::string& out) {
    return Convert("CP932", Source::Utf8, utf8, out, true, {});
}

std::string_view CutAtCharBoundary(std::string_view cp932, size_t maxBytes) {
    size_t i = 0;
    while (i < cp932.size()) {
        size_t width = IsSjisLeadByte(static_cast<unsigned char>(cp932[i])) ? 2 : 1;
        if (i + width > maxBytes) {
            break;
        }
        i += width;
    }
    return cp932.substr(0, std::min(i, cp932.size()));
}

namespace {

// For every double-byte code, the lowest code of the same character: the code page holds some
// characters twice (the NEC and IBM extension rows repeat ¬, ∵, ≒, the Roman numerals and
// others), and the system compares characters, not codes.
const std::vector<uint16_t>& SameCharacterCodes() {
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> lowest(0x10000);
        for (unsigned code = 0; code < lowest.size(); ++code) lowest[code] = static_cast<uint16_t>(code);
        std::vector<uint16_t> codes;
        std::string bytes;
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsSjisLeadByte(static_cast<unsigned char>(lead))) continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F) continue;
                codes.push_back(static_cast<uint16_t>(lead << 8 | trail));
                bytes.push_back(static_cast<char>(lead));
                bytes.push_back(static_cast<char>(trail));
            }
        }
        // One UTF-16 unit for each code, U+FFFD for a code that is no character.
        const std::u16string units = Cp932ToUtf16(bytes);
        if (units.size() != codes.size()) return lowest;
        std::vector<uint16_t> first(0x10000, 0);
        for (size_t k = 0; k < codes.size(); ++k) {
            const char16_t unit = units[k];
            if (unit == u'\xFFFD') continue;
            if (first[unit] == 0) first[unit] = codes[k];
            lowest[codes[k]] = first[unit];
        }
        return lowest;
    }();
    return table;
}

// A double-byte character folded to one code for all its codes and to its upper-case letter:
// full-width Latin, Greek, Cyrillic and the Roman numerals.
unsigned FoldDoubleByte(unsigned code) {
    code = SameCharacterCodes()[code];
    if (code >= 0x8281 && code <= 0x829A) return code - 0x21;  // ａ-ｚ
    if (code >= 0x83BF && code <= 0x83D6) return code - 0x20;  // α-ω
    if (code >= 0x8470 && code <= 0x847E) return code - 0x30;  // а-н
    if (code >= 0x8480 && code <= 0x8491) return code - 0x31;  // о-я
    if (code >= 0xEEEF && code <= 0xEEF8) return code - 0xEEEF + 0x8754;  // ⅰ-ⅹ
    return code;
}

// One CP932 character as a code (one or two bytes) with letters folded to upper case.
unsigned FoldedCharAt(std::string_view text, size_t& i) {
    unsigned char c = static_cast<unsigned char>(text[i++]);
    if (IsSjisLeadByte(c) && i < text.size()) {
        return FoldDoubleByte((c << 8) | static_cast<unsigned char>(text[i++]));
    }
    return c >= 'a' && c <= 'z' ? c - 0x20 : c;
}

}  // namespace

bool EqualsIgnoreCaseCp932(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (FoldedCharAt(a, i) != FoldedCharAt(b, j)) {
            return false;
        }
    }
    return i == a.size() && j == b.size();
}

namespace {

// The length of the well-formed UTF-8 character at text[at] (no overlong forms, surrogates or
// code points past U+10FFFF), or 0.
size_t Utf8CharLength(std::string_view text, size_t at) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    if (length == 0 || at + length > text.size() || byte(1) < low || byte(1) > high) return 0;
    for (size_t k = 2; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
    }
    return length;
}

// Control characters: C0, DEL and C1 (U+0080-U+009F, written C2 80-C2 9F).
bool IsControl(std::string_view text, size_t at, size_t length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 1) return lead < 0x20 || lead == 0x7F;
    return length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
}

}  // namespace

std::string PrintableText(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = Utf8CharLength(bytes, at);
        if (length != 0 && !IsControl(bytes, at, length)) {
            out.append(bytes.substr(at, length));
            at += length;
            continue;
        }
        for (size_t k = 0; k < std::max<size_t>(length, 1); ++k) {
            const auto byte = static_cast<unsigned char>(bytes[at + k]);
            out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        }
        at += std::max<size_t>(length, 1);
    }
    return out;
}

}  // namespace platform

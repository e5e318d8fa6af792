#include "platform/encoding/Encoding.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace platform {
namespace {

// Length of the input character at p that failed to convert, so that one replacement stands
// for one character.
size_t BadCharLength(bool fromUtf8, const char* p, size_t left) {
    unsigned char c = static_cast<unsigned char>(*p);
    size_t n = 1;
    if (fromUtf8) {
        n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    } else if (IsSjisLeadByte(c)) {
        n = 2;
    }
    return std::min(n, left);
}

// One conversion; on an invalid or incomplete sequence either fails (strict) or puts the
// replacement and skips the offending character.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out,
             bool strict, std::string_view replacement) {
    const bool fromUtf8 = std::string_view(from) == "UTF-8";
    out.clear();
    iconv_t cd = iconv_open(to, from);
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
        size_t skip = BadCharLength(fromUtf8, src, srcLeft);
        src += skip;
        srcLeft -= skip;
    }
    iconv_close(cd);
    return ok;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
    std::string out;
    Convert("UTF-8", "CP932", cp932, out, false, "\xEF\xBF\xBD");
    return out;
}

std::string Utf8ToCp932(std::string_view utf8) {
    std::string out;
    Convert("CP932", "UTF-8", utf8, out, false, "?");
    return out;
}

std::u16string Cp932ToUtf16(std::string_view cp932) {
    std::string bytes;
    Convert("UTF-16LE", "CP932", cp932, bytes, false, std::string_view("\xFD\xFF", 2));
    std::u16string out(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return out;
}

bool TryCp932ToUtf8(std::string_view cp932, std::string& out) {
    return Convert("UTF-8", "CP932", cp932, out, true, {});
}

bool TryUtf8ToCp932(std::string_view utf8, std::string& out) {
    return Convert("CP932", "UTF-8", utf8, out, true, {});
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

}  // namespace platform

// CP932 conversion: any bytes convert without failing or reading outside the text; text that
// converts strictly comes back the same way; cutting and comparing keep to character bounds.
//
// Input: one byte giving a cut length, then the text.
#include "engine/core/ShiftJis.h"
#include "fuzz/support/FuzzFolder.h"
#include "platform/encoding/Encoding.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Convert(std::string_view text) {
    const std::string utf8 = platform::Cp932ToUtf8(text);
    const std::u16string utf16 = platform::Cp932ToUtf16(text);
    platform::Utf8ToCp932(std::string_view(text));  // the same bytes read as UTF-8
    std::string strict;
    if (!platform::TryCp932ToUtf8(text, strict)) {
        return;
    }
    FUZZ_CHECK(strict == utf8);
    // Every character read from CP932 has a CP932 form (not always the same bytes: some
    // characters have two codes); that form reads back as the same characters.
    std::string back;
    FUZZ_CHECK(platform::TryUtf8ToCp932(utf8, back));
    FUZZ_CHECK(platform::Utf16ToCp932(utf16) == back);
    FUZZ_CHECK(platform::Cp932ToUtf8(back) == utf8);
}

void Cut(std::string_view text, size_t maxBytes) {
    const std::string_view cut = platform::CutAtCharBoundary(text, maxBytes);
    FUZZ_CHECK(cut.size() <= maxBytes && cut.size() <= text.size());
    FUZZ_CHECK(cut.data() == text.data());
    FUZZ_CHECK(platform::EqualsIgnoreCaseCp932(cut, cut));
}

void Compare(std::string_view text) {
    const std::string_view a = text.substr(0, text.size() / 2);
    const std::string_view b = text.substr(text.size() / 2);
    FUZZ_CHECK(platform::EqualsIgnoreCaseCp932(a, b) == platform::EqualsIgnoreCaseCp932(b, a));
    FUZZ_CHECK(platform::EqualsIgnoreCaseCp932(text, text));
}

// The C-style conversions: the size query, an exact buffer and one too small.
void CStyle(std::string_view text) {
    const std::string terminated(text.substr(0, text.find('\0')));
    char16_t wideProbe[1];
    const int wideNeeded = ToWideChar(wideProbe, 0, terminated.c_str());
    FUZZ_CHECK(wideNeeded >= 1);
    std::vector<char16_t> wide(static_cast<size_t>(wideNeeded));
    FUZZ_CHECK(ToWideChar(wide.data(), wideNeeded, terminated.c_str()) == wideNeeded);
    FUZZ_CHECK(wide.back() == u'\0');
    if (wideNeeded > 1) {
        FUZZ_CHECK(ToWideChar(wide.data(), wideNeeded - 1, terminated.c_str()) == 0);
    }
    char probe[1];
    const int narrowNeeded = ToMultiByte(probe, 0, wide.data());
    FUZZ_CHECK(narrowNeeded >= 1);
    std::vector<char> narrow(static_cast<size_t>(narrowNeeded));
    FUZZ_CHECK(ToMultiByte(narrow.data(), narrowNeeded, wide.data()) == narrowNeeded);
    FUZZ_CHECK(narrow.back() == '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    Convert(text);
    Cut(text, data[0]);
    Compare(text);
    CStyle(text);
    return 0;
}

// Text from outside printed on a terminal: no escape codes, no bytes that are not UTF-8.
#include "platform/encoding/Encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrintableText, KeepsUtf8AndEscapesControlsAndBadBytes) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain name.bmp", "plain name.bmp"},
        {"ユニットリスト.txt", "ユニットリスト.txt"},
        {"\xFF\xFEmp.bmp", "\\xFF\\xFEmp.bmp"},                // Latin-1, not UTF-8
        {"\x1B[31mred\x1B[0m", "\\x1B[31mred\\x1B[0m"},        // terminal escape codes
        {"a\nb\rc\td\x7F", "a\\x0Ab\\x0Dc\\x09d\\x7F"},
        {"\xC2\x9B" "2J", "\\xC2\\x9B2J"},                      // C1 control (CSI)
        {"\xC2\xA0", "\xC2\xA0"},                              // the first character past C1
        {"\xE3\x83", "\\xE3\\x83"},                            // cut inside a character
        {"\xC0\xAF", "\\xC0\\xAF"},                            // overlong '/'
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                   // a surrogate
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},              // U+10FFFF, the last code point
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},          // past it
        {std::string("a\0b", 3), "a\\x00b"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::PrintableText(c.in), c.out) << c.out;
}

}  // namespace

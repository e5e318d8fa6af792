#include "platform/encoding/Encoding.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Encoding, Cp932RoundTripsTheCharactersShiftJisBreaks) {
    struct Case {
        const char* utf8;
        const char* cp932;
    };
    const Case cases[] = {
        {"ミッション", "\x83\x7E\x83\x62\x83\x56\x83\x87\x83\x93"},
        {"１２３", "\x82\x50\x82\x51\x82\x52"},
        {"～", "\x81\x60"},
        {"－", "\x81\x7C"},
        {"①", "\x87\x40"},
        {"ソ", "\x83\x5C"},
        {"\\~", "\\~"},
        {"ｱ", "\xB1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
        EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
    }
}

TEST(Encoding, InvalidBytesAreReplacedOrRefused) {
    std::string out;
    EXPECT_FALSE(TryCp932ToUtf8("a\x81", out));  // lead byte without trail
    EXPECT_EQ(Cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD");
    EXPECT_FALSE(TryUtf8ToCp932("\xF0\x9F\x98\x80", out));  // emoji: not in CP932
    EXPECT_EQ(Utf8ToCp932("x\xF0\x9F\x98\x80"), "x?");
}

TEST(Encoding, Utf16AndLiteralHelper) {
    EXPECT_EQ(Cp932ToUtf16(Utf8ToCp932("エラーA")), u"エラーA");
    EXPECT_STREQ(SJIS("なし"), "\x82\xC8\x82\xB5");
}

TEST(Encoding, CutNeverSplitsADoubleByteCharacter) {
    std::string text = Utf8ToCp932("aソb");  // a, 83 5C, b
    EXPECT_EQ(CutAtCharBoundary(text, 2), "a");
    EXPECT_EQ(CutAtCharBoundary(text, 3), "a\x83\x5C");
    EXPECT_EQ(CutAtCharBoundary(text, 10), text);
}

TEST(Encoding, Utf16ToCp932ReplacesWholeCharacters) {
    EXPECT_EQ(Utf16ToCp932(u"ソ①～－１ｱ\\"), Utf8ToCp932("ソ①～－１ｱ\\"));
    EXPECT_EQ(Utf16ToCp932(u"a\U0001F600b"), "a?b");  // a surrogate pair is one character
    EXPECT_EQ(Utf16ToCp932(std::u16string(1, u'\xD800') + u"c"), "?c");  // lone surrogate
}

// Every letter the code page has in two cases folds, as the system's comparison folds them;
// the Roman numerals of the extension rows are the same characters as the first ones.
TEST(Encoding, CaseInsensitiveCompareFoldsGreekCyrillicAndRomanNumerals) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Α.tga", "α.TGA", true},  // 839F / 83BF
        {"Ω", "ω", true},          // 83B6 / 83D6, the last Greek letters
        {"Ω", "α", false},
        {"А", "а", true},  // 8440 / 8470
        {"Н", "н", true},  // 844E / 847E, the end of the first lower-case run
        {"О", "о", true},  // 844F / 8480, the start of the second
        {"Я", "я", true},  // 8460 / 8491
        {"Ё", "ё", true},
        {"н", "о", false},
        {"Ⅰ", "ⅰ", true},
        {"Ⅹ", "ⅹ", true},
        {"Ⅹ", "ⅰ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EqualsIgnoreCaseCp932(Utf8ToCp932(c.a), Utf8ToCp932(c.b)), c.equal)
            << c.a << " / " << c.b;
    }
    // The extension rows' Roman numerals: FA4A (Ⅰ), FA40 and EEEF (ⅰ).
    EXPECT_TRUE(EqualsIgnoreCaseCp932("\xFA\x4A", Utf8ToCp932("Ⅰ")));
    EXPECT_TRUE(EqualsIgnoreCaseCp932("\xFA\x40", Utf8ToCp932("Ⅰ")));
    EXPECT_TRUE(EqualsIgnoreCaseCp932("\xEE\xEF", "\xFA\x4A"));
    EXPECT_FALSE(EqualsIgnoreCaseCp932("\xFA\x54", "\xFA\x4A"));  // ¬ is no numeral
}

// The code page holds some characters twice; the system compares characters, so the codes of
// one character are equal, and those of neighbouring characters stay apart.
TEST(Encoding, CaseInsensitiveCompareTakesEveryCodeOfOneCharacter) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"\x81\xCA.tga", "\xFA\x54.TGA", true},  // ¬
        {"\x81\xCA", "\xEE\xF9", true},
        {"\x81\xE6", "\x87\x9A", true},  // ∵
        {"\x81\xE6", "\xFA\x5B", true},
        {"\x81\xE6", "\x81\xE7", false},  // ∵ and ∫
        {"\xFA\x5C", "\xED\x40", true},  // 纊, an IBM ideograph and its NEC-selected row
        {"\xFA\x5C", "\xFA\x5D", false},
        {"\xF0\x40", "\xF0\x41", false},  // user-defined characters stay apart
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EqualsIgnoreCaseCp932(c.a, c.b), c.equal) << Cp932ToUtf8(c.a) << " / " << Cp932ToUtf8(c.b);
    }
}

TEST(Encoding, CaseInsensitiveCompareFoldsLettersOnly) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"MapMode05.tga", "mapmode05.TGA", true},
        {"ＡＢＣ.bmp", "ａｂｃ.BMP", true},
        {"ソ", "ソ", true},
        {"ソ", "ｿ", false},
        {"a", "ab", false},
        {"[", "{", false},  // not letters: 0x5B and 0x7B stay apart
        {"ツ", "イ", false},  // 83 63 and 83 43: trail bytes are not letters
        {"", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EqualsIgnoreCaseCp932(Utf8ToCp932(c.a), Utf8ToCp932(c.b)), c.equal)
            << c.a << " / " << c.b;
    }
}

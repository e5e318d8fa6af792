/*
 * Checks conversion between UTF-16 and CP932 and a backslash search that respects two-byte
 * characters. Expected bytes come from the platform encoder or from literals, so the engine's
 * functions are compared with an independent result. Both converters return a length that includes
 * the terminator, and 0 for failure.
 */
#include "engine/core/ShiftJis.h"

#include "platform/encoding/Encoding.h"

#include <gtest/gtest.h>

#include <string>

TEST(ShiftJis, LeadBytes) {
    for (int b = 0; b < 256; ++b) {
        // 0x80, 0xFF and 0xA0 to 0xDF, where the single-byte half-width katakana lie, must not be
        // taken for lead bytes.
        bool expected = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFE);
        EXPECT_EQ(IsSjisLeadByte(static_cast<unsigned char>(b)), expected) << b;
    }
}

TEST(ShiftJis, TheLastBackslashIsNeverATrailByte) {
    // "表" and "ソ" end in the byte of '\'.
    const struct {
        std::string text;
        size_t position;
    } cases[] = {
        {platform::Utf8ToCp932("Data\\表"), 4},
        {platform::Utf8ToCp932("表\\ソ.dat"), 2},
        {platform::Utf8ToCp932("ソ表"), std::string::npos},
        {"a\\b\\c", 3},
        {"", std::string::npos},
        {"\x95", std::string::npos},  // a lead byte cut off at the end
    };
    for (const auto& c : cases) {
        // 表 is 95 5C, so in the first case a plain reverse search would stop at offset 6, inside
        // the character, instead of at the separator at 4.
        EXPECT_EQ(FindLastBackslash(c.text), c.position) << c.text;
    }
}

TEST(ShiftJis, ConversionsKeepTheCharactersShiftJisBreaks) {
    const char16_t* texts[] = {
        u"ミッション", u"ｱｲｳ", u"１２３", u"～", u"－", u"①", u"ソ表能\\", u"A-Z ~",
    };
    for (const char16_t* text : texts) {
        char bytes[64];
        int written = ToMultiByte(bytes, sizeof bytes, text);
        // The index written - 1 below is valid only for a positive result.
        ASSERT_GT(written, 0);
        EXPECT_EQ(bytes[written - 1], '\0');
        EXPECT_EQ(platform::Cp932ToUtf16(bytes), text);

        char16_t wide[64];
        int chars = ToWideChar(wide, 64, bytes);
        ASSERT_GT(chars, 0);
        EXPECT_EQ(std::u16string(wide), text);
        EXPECT_EQ(chars, static_cast<int>(std::u16string(text).size()) + 1);
    }
    char bytes[8];
    ToMultiByte(bytes, sizeof bytes, u"ソ");
    EXPECT_STREQ(bytes, "\x83\x5C");
    ToMultiByte(bytes, sizeof bytes, u"①");
    EXPECT_STREQ(bytes, "\x87\x40");
}

TEST(ShiftJis, SizesAndNullPointers) {
    const char* cp932 = SJIS("ソフト");  // 6 bytes
    char16_t wide[8];
    EXPECT_EQ(ToWideChar(wide, 0, cp932), 4);   // characters needed, with the terminator
    EXPECT_EQ(ToWideChar(wide, 3, cp932), 0);   // too small
    EXPECT_EQ(ToWideChar(wide, 4, cp932), 4);
    EXPECT_EQ(ToWideChar(nullptr, 4, cp932), 0);
    EXPECT_EQ(ToWideChar(wide, 4, nullptr), 0);

    char bytes[8];
    EXPECT_EQ(ToMultiByte(bytes, 0, u"ソフト"), 7);
    // Three characters take six bytes, so six leave no room for the terminator and the call fails
    // instead of truncating.
    EXPECT_EQ(ToMultiByte(bytes, 6, u"ソフト"), 0);
    EXPECT_EQ(ToMultiByte(bytes, 7, u"ソフト"), 7);
    EXPECT_EQ(ToMultiByte(nullptr, 7, u"ソフト"), 0);
    EXPECT_EQ(ToMultiByte(bytes, 7, nullptr), 0);
    EXPECT_EQ(ToMultiByte(bytes, -1, u"x"), 0);

    // The emoji is a surrogate pair, yet it yields one '?', not two: with x and the terminator
    // that makes 3.
    EXPECT_EQ(ToMultiByte(bytes, sizeof bytes, u"\U0001F600x"), 3);  // not in CP932
    EXPECT_STREQ(bytes, "?x");
}

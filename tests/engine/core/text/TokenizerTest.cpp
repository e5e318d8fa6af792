/*
 * Drives the text readers over CP932 strings and checks the result code, the stored value and
 * where the cursor stopped. The readers take a pointer to the cursor and advance it, so calls can
 * be chained over one text, as the keyword test does. For the number readers 0 is success and -1
 * means the text ended before anything was found; other codes may still leave a partial value
 * behind.
 */
#include "engine/core/Tokenizer.h"

#include "platform/encoding/Encoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <span>
#include <string>

namespace {

// The outcome of one reader call: result, value and where the cursor stopped.
struct IntCase {
    const char* text;
    int result;
    int value;
    size_t stop;  // offset of the cursor afterwards
};

// Differs from the expected values, so a reader that stores nothing can be told from one that
// stores 0.
constexpr int kUntouched = 777;

void CheckIntCases(std::span<const IntCase> cases, int (*reader)(const char**, int*)) {
    for (const IntCase& c : cases) {
        const char* cursor = c.text;
        int value = kUntouched;
        EXPECT_EQ(reader(&cursor, &value), c.result) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(cursor - c.text, static_cast<ptrdiff_t>(c.stop)) << c.text;
    }
}

}  // namespace

TEST(Tokenizer, ReadIntCases) {
    // A sign is consumed even when no digit follows: "-x" gives 1, stores 0 and stops at offset 1.
    // 4294967297 is 2^32 + 1, so only the 1 survives the wrap.
    const IntCase cases[] = {
        {"  -12abc", 0, -12, 5},
        {"-x", 1, 0, 1},
        {"   ", -1, kUntouched, 3},
        {"", -1, kUntouched, 0},
        {"+7 ", 0, 7, 2},
        {"\r\n\t42\n", 0, 42, 5},
        {"abc", 1, 0, 0},
        {"2147483647", 0, 2147483647, 10},
        {"2147483648", 0, -2147483647 - 1, 10},  // wraps as 32-bit arithmetic does
        {"-2147483648", 0, -2147483647 - 1, 11},
        {"4294967297", 0, 1, 10},
    };
    CheckIntCases(cases, ReadInt);
}

TEST(Tokenizer, FullWidthSpacesAreBlanks) {
    std::string text = platform::Utf8ToCp932("　12");  // 81 40 '1' '2'
    const char* cursor = text.c_str();
    int value = 0;
    EXPECT_EQ(ReadInt(&cursor, &value), 0);
    EXPECT_EQ(value, 12);

    text = platform::Utf8ToCp932(" 　\t　　\r\n 5");
    // Assigning to the string may move its buffer, so the cursor has to be taken again.
    cursor = text.c_str();
    EXPECT_EQ(ReadInt(&cursor, &value), 0);
    EXPECT_EQ(value, 5);

    // 0x81 with another trail byte (、 is 81 41) is not blank.
    text = platform::Utf8ToCp932("、3");
    cursor = text.c_str();
    // 0 means something other than a blank is next; 1, as further down, means the text ran out.
    EXPECT_EQ(SkipBlanks(&cursor), 0);
    EXPECT_EQ(cursor, text.c_str());
    text = platform::Utf8ToCp932("\t　");
    cursor = text.c_str();
    EXPECT_EQ(SkipBlanks(&cursor), 1);
    EXPECT_EQ(*cursor, '\0');
}

TEST(Tokenizer, ReadParenIntCases) {
    // Blanks are accepted before the opening parenthesis but not after it. In "()" the closing one
    // is still consumed, hence the stop at 2 with result 1.
    const IntCase cases[] = {
        {"(7) x", 0, 7, 3},
        {"( 7)", 3, 0, 1},  // the value holds what was read before the missing digit
        {"7", 3, kUntouched, 0},
        {"()", 1, 0, 2},
        {" (-3)", 0, -3, 5},
        {"(12", 3, 12, 3},
        {"  ", -1, kUntouched, 2},
    };
    CheckIntCases(cases, ReadParenInt);
}

TEST(Tokenizer, ReadFloatCases) {
    // Result 1 reports missing digits before the point, although ".5" still stores 0.5. Exponents
    // are not read: "1e3" stops at the e. 16777217 is 2^24 + 1, which a float cannot hold, so
    // 16777216 comes out.
    const struct {
        const char* text;
        int result;
        float value;
        size_t stop;
    } cases[] = {
        {"3.25", 0, 3.25f, 4},
        {"-0.5", 0, -0.5f, 4},
        {".5", 1, 0.5f, 2},
        {"1e3", 0, 1.0f, 1},
        {" +12.", 0, 12.0f, 5},
        {"0.1", 0, 0.1f, 3},
        {"123.456", 0, 123.456f, 7},
        {"16777217", 0, 16777216.0f, 8},
        {"-", 1, -0.0f, 1},
    };
    for (const auto& c : cases) {
        const char* cursor = c.text;
        float value = 99.0f;
        EXPECT_EQ(ReadFloat(&cursor, &value), c.result) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        // -0.0f == 0.0f is true, so the sign kept for a lone "-" needs its own check.
        EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
        EXPECT_EQ(cursor - c.text, static_cast<ptrdiff_t>(c.stop)) << c.text;
    }
    const char* cursor = "  ";
    float value = 99.0f;
    EXPECT_EQ(ReadFloat(&cursor, &value), -1);
    EXPECT_EQ(value, 99.0f);
}

TEST(Tokenizer, SkipKeywordMatchesExactBytes) {
    const std::string text = platform::Utf8ToCp932("総数:1\r\n総数 : 12\r\nファイル名 : a b.x\r\n");
    const char* cursor = text.c_str();
    // The first line lacks the spaces around the colon, so the search passes over it and matches
    // in the second.
    ASSERT_EQ(SkipKeyword(&cursor, SJIS("総数 : ")), 0);
    int value = 0;
    EXPECT_EQ(ReadInt(&cursor, &value), 0);
    EXPECT_EQ(value, 12);
    ASSERT_EQ(SkipKeyword(&cursor, SJIS("ファイル名 : ")), 0);
    EXPECT_EQ(ReadToken(&cursor), "a b.x");
    EXPECT_EQ(*cursor, '\r');

    // Absent: the cursor goes to the end and every read after it finds nothing.
    EXPECT_EQ(SkipKeyword(&cursor, SJIS("総数 : ")), 1);
    // The keyword does occur earlier in the text, but the search only runs forward from the
    // cursor.
    EXPECT_EQ(*cursor, '\0');
    EXPECT_EQ(ReadInt(&cursor, &value), -1);
    EXPECT_EQ(ReadToken(&cursor), "");

    // Empty keyword: matches at once.
    cursor = text.c_str();
    EXPECT_EQ(SkipKeyword(&cursor, ""), 0);
    EXPECT_EQ(cursor, text.c_str());
}

TEST(Tokenizer, SkipKeywordWorksByteByByte) {
    // ソ is 83 5C: the keyword "\" is found in its second byte.
    const std::string text = platform::Utf8ToCp932("ソ");
    const char* cursor = text.c_str();
    EXPECT_EQ(SkipKeyword(&cursor, "\\"), 0);
    EXPECT_EQ(cursor, text.c_str() + 2);
}

TEST(Tokenizer, ReadTokenStopsAtLineEndsAndTabs) {
    // Blanks are part of a token, leading ones included, and the character that ends it is left
    // unread.
    const struct {
        const char* text;
        const char* token;
        size_t stop;
    } cases[] = {
        {"file.bmp\r\n", "file.bmp", 8},
        {"a b\tc", "a b", 3},
        {" lead", " lead", 5},
        {"x\ny", "x", 1},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        const char* cursor = c.text;
        EXPECT_EQ(ReadToken(&cursor), c.token) << c.text;
        EXPECT_EQ(cursor - c.text, static_cast<ptrdiff_t>(c.stop)) << c.text;
    }
}

// The result-code texts: the default for anything unlisted, the codes the two tables share, and
// the session table's codes, each with a text of its own.
#include "game/net/ResultTexts.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "platform/encoding/Encoding.h"

namespace {

// Feeds raw 32-bit result codes to two lookup functions and JoinResult values to a third, then
// compares the texts that come back with each other and with this default. The default is
// converted from UTF-8 to CP932 once, because the texts are compared as CP932 bytes. Where texts
// have to be distinct, they go into a set whose insert reports a duplicate. The tests share
// nothing but this constant, so they can run in any order.
const std::string kUndefined = platform::Utf8ToCp932("定義されていないエラーです。");

TEST(ResultTexts, UnlistedCodesGiveTheDefaultFromBothTables) {
    for (int32_t code : {0, static_cast<int32_t>(0x80158090), static_cast<int32_t>(0x80158190), -1, 0x00150006}) {
        EXPECT_EQ(DXPLAY_ErrorText(code), kUndefined) << std::hex << code;
        EXPECT_EQ(DXPVOICE_ErrorText(code), kUndefined) << std::hex << code;
    }
}

TEST(ResultTexts, SharedMeaningsShareTextsAndGeneralCodesDiffer) {
    // Codes such as 0x80158100 exceed the largest int32_t, so they are written unsigned; the cast
    // gives the negative number with the same bits that the lookups take.
    const auto code = [](uint32_t value) { return static_cast<int32_t>(value); };
    EXPECT_STREQ(DXPLAY_ErrorText(code(0x80158100)), DXPVOICE_ErrorText(code(0x8015001E)));  // buffer too small
    EXPECT_STREQ(DXPLAY_ErrorText(code(0x80158230)), DXPVOICE_ErrorText(code(0x8015004A)));  // exception
    for (uint32_t general : {0x80004001u, 0x80004002u, 0x80004003u}) {
        EXPECT_STRNE(DXPLAY_ErrorText(code(general)), DXPVOICE_ErrorText(code(general))) << std::hex << general;
    }
    EXPECT_NE(DXPLAY_ErrorText(code(0x0015800E)), kUndefined);
    EXPECT_NE(DXPVOICE_ErrorText(code(0x8015018C)), kUndefined);
    EXPECT_EQ(DXPLAY_ErrorText(code(0x8015018C)), kUndefined) << "the tables are separate";
}

TEST(ResultTexts, EveryJoinResultHasItsOwnText) {
    using platform::net::JoinResult;
    std::set<std::string> texts;
    for (JoinResult result : {JoinResult::Joined, JoinResult::NoAnswer, JoinResult::WrongApplication,
                              JoinResult::WrongInstance, JoinResult::WrongVersion, JoinResult::Full, JoinResult::Failed,
                              JoinResult::WrongPassword}) {
        const std::string text = JoinResultText(result);
        EXPECT_NE(text, kUndefined);
        // The second part of insert's result is false when an earlier result already had this
        // text. The message is turned back into UTF-8 to be readable.
        EXPECT_TRUE(texts.insert(text).second) << platform::Cp932ToUtf8(text);
    }
}

TEST(ResultTexts, TheSessionTableKnowsExactlyItsFiftyEightCodes) {
    const uint32_t codes[] = {
        0x0015800E, 0x80004001, 0x80004002, 0x80004003, 0x80004005, 0x8007000E, 0x80070057, 0x80158030, 0x80158040,
        0x80158050, 0x80158060, 0x80158070, 0x80158080, 0x80158100, 0x80158110, 0x80158120, 0x80158130, 0x80158140,
        0x80158150, 0x80158160, 0x80158175, 0x80158180, 0x80158210, 0x80158220, 0x80158230, 0x80158240, 0x80158260,
        0x80158270, 0x80158280, 0x80158290, 0x80158300, 0x80158310, 0x80158320, 0x80158340, 0x80158350, 0x80158360,
        0x80158370, 0x80158380, 0x80158390, 0x80158400, 0x80158410, 0x80158420, 0x80158430, 0x80158440, 0x80158450,
        0x80158460, 0x80158470, 0x80158480, 0x80158490, 0x80158510, 0x80158520, 0x80158530, 0x80158570, 0x80158590,
        0x80158610, 0x80158630, 0x80158640, 0x80158650,
    };
    ASSERT_EQ(std::size(codes), 58u);
    // Code 0 is unlisted, so its text serves as the default to compare with.
    const std::string undefined = DXPLAY_ErrorText(0);
    std::set<std::string> texts;
    for (uint32_t code : codes) {
        const std::string text = DXPLAY_ErrorText(static_cast<int32_t>(code));
        EXPECT_NE(text, undefined) << std::hex << code;
        EXPECT_TRUE(texts.insert(text).second) << std::hex << code << " shares its text";
    }
    // Near misses of listed codes: 0x80158170 lies just below 0x80158175, and 0x80158090 between
    // 0x80158080 and 0x80158100. A lookup that matched by range would give them a neighbour's
    // text.
    for (uint32_t code : {0x80158170u, 0x80158090u, 0x80158020u}) {
        EXPECT_EQ(DXPLAY_ErrorText(static_cast<int32_t>(code)), undefined) << std::hex << code;
    }
}

}  // namespace

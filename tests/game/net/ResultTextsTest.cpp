// The result-code texts: the default for anything unlisted, and the codes the two tables share.
#include "game/net/ResultTexts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/encoding/Encoding.h"

namespace {

const std::string kUndefined = platform::Utf8ToCp932("定義されていないエラーです。");

TEST(ResultTexts, UnlistedCodesGiveTheDefaultFromBothTables) {
    for (int32_t code : {0, static_cast<int32_t>(0x80158090), static_cast<int32_t>(0x80158190), -1, 0x00150006}) {
        EXPECT_EQ(DXPLAY_ErrorText(code), kUndefined) << std::hex << code;
        EXPECT_EQ(DXPVOICE_ErrorText(code), kUndefined) << std::hex << code;
    }
}

TEST(ResultTexts, SharedMeaningsShareTextsAndGeneralCodesDiffer) {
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
        EXPECT_TRUE(texts.insert(text).second) << platform::Cp932ToUtf8(text);
    }
}

}  // namespace

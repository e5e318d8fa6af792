// The engine messages: exact bytes, and refusal of wrong sizes; texts from the network are cut
// and cleaned.
#include "game/net/EngineMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Lays out each word lowest byte first whatever the machine's own byte order: 0x01020304 becomes
// 04 03 02 01.
std::vector<uint8_t> Le(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    return bytes;
}

// Pads the text with zeros to the full width of its field. An 8-byte head with "Fox" in a field of
// 128 grows to 11 bytes, then to 11 + 128 - 3 = 136. The text must not be longer than the field.
std::vector<uint8_t> WithText(std::vector<uint8_t> head, const std::string& text, size_t field) {
    head.insert(head.end(), text.begin(), text.end());
    head.resize(head.size() + field - text.size(), 0);
    return head;
}

TEST(EngineMessages, GoldenBytesAndSizes) {
    // The expected bytes are built by hand here rather than with the encoder's own constants, so a
    // changed type number, field order or width shows up.
    EXPECT_EQ(EncodeCreatePlayerMsg(0x01020304, "Fox"), WithText(Le({1, 0x01020304}), "Fox", 128));
    EXPECT_EQ(EncodeDestroyPlayerMsg(9), Le({2, 9}));
    EXPECT_EQ(EncodePlayerIdMsg(9), Le({3, 9}));
    EXPECT_EQ(EncodeChatRequestMsg(1, 0xFFFFFFFF, "hi"), WithText(Le({4, 1, 0xFFFFFFFF}), "hi", 512));
    EXPECT_EQ(EncodeChatMsg(7, "hi"), WithText(Le({5, 7}), "hi", 512));
    EXPECT_EQ(EncodeCreatePlayerMsg(1, "").size(), kCreatePlayerMsgSize);
    EXPECT_EQ(EncodeChatRequestMsg(0, 0, "").size(), kChatRequestMsgSize);
    // A null text encodes like an empty one, still at full size.
    EXPECT_EQ(EncodeChatMsg(0, nullptr).size(), kChatMsgSize);
}

TEST(EngineMessages, DecodingChecksTypeAndTheLayoutsSize) {
    const std::vector<uint8_t> create = EncodeCreatePlayerMsg(5, "Fox");
    const std::vector<uint8_t> chat = EncodeChatMsg(5, "hello");
    EXPECT_EQ(DecodeCreatePlayerMsg(create.data(), create.size())->id, 5u);
    // One byte short is enough for refusal, as the size must match the layout exactly.
    EXPECT_FALSE(DecodeCreatePlayerMsg(create.data(), create.size() - 1));
    EXPECT_FALSE(DecodeCreatePlayerMsg(chat.data(), chat.size()));
    EXPECT_STREQ(DecodeChatMsg(chat.data(), chat.size())->text, "hello");
    // Three bytes don't even hold the type word.
    EXPECT_FALSE(DecodeChatMsg(chat.data(), 3));
    const std::vector<uint8_t> id = EncodePlayerIdMsg(8);
    EXPECT_EQ(DecodeIdMsg(kPlayerIdMsg, id.data(), id.size()), 8u);
    // Both id messages are a type word and an id, 8 bytes in all, so only the type tells them
    // apart.
    EXPECT_FALSE(DecodeIdMsg(kDestroyPlayerMsg, id.data(), id.size())) << "the type must match";
    EXPECT_FALSE(DecodeIdMsg(kChatMsg, chat.data(), chat.size()));
    // The bytes E9 03 read lowest first give 0x03E9, which is 1001. It must not pass for an engine
    // message, and neither must a buffer too short for the whole type word.
    const uint8_t game[] = {0xE9, 0x03, 0, 0};  // message 1001
    EXPECT_FALSE(EngineTypeOf(game, sizeof game));
    EXPECT_FALSE(EngineTypeOf(game, 2));
}

TEST(EngineMessages, TextsWithoutTerminatorOrWithControlBytesAreCut) {
    std::vector<uint8_t> create = Le({1, 5});
    create.resize(kCreatePlayerMsgSize, 'A');  // no terminator at all
    const auto player = DecodeCreatePlayerMsg(create.data(), create.size());
    ASSERT_TRUE(player);
    // The name field has 128 bytes and the last is kept for the terminator, so 127 letters remain.
    EXPECT_EQ(std::strlen(player->name), 127u);

    std::vector<uint8_t> chat = WithText(Le({5, 5}), "a\x1b[2Jb\r\n", 512);
    // Only the control bytes go: the escape, carriage return and line feed vanish, while the
    // printable "[2J" after the escape stays.
    EXPECT_STREQ(DecodeChatMsg(chat.data(), chat.size())->text, "a[2Jb");

    // 510 single bytes then a double-byte character: it would end past the terminator's place.
    std::string text(510, 'x');
    // Of the field's 512 bytes, 511 can hold text. The first byte of the pair would fit at offset
    // 510, but the second would take offset 511, so the whole character is dropped rather than
    // split.
    text += "\x82\xA0";
    const std::vector<uint8_t> cut = EncodeChatMsg(1, text.c_str());
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(cut.data() + 8)), 510u);
}

TEST(EngineMessages, ChatWithoutItsTerminatorIsRefused) {
    std::vector<uint8_t> line = EncodeChatMsg(5, "");
    std::vector<uint8_t> request = EncodeChatRequestMsg(0, 0, "");
    // Fills the text field to its end, past the 8-byte head of a chat line and the 12-byte head of
    // a request. Unlike a player's name, such a text is refused, not cut.
    std::memset(line.data() + 8, 'x', kChatTextSize);
    std::memset(request.data() + 12, 'x', kChatTextSize);
    EXPECT_FALSE(DecodeChatMsg(line.data(), line.size()));
    EXPECT_FALSE(DecodeChatRequestMsg(request.data(), request.size()));
    // A zero in the very last byte is enough to be accepted, and leaves the longest text possible.
    line.back() = 0;
    request.back() = 0;
    EXPECT_EQ(std::strlen(DecodeChatMsg(line.data(), line.size())->text), kChatTextSize - 1);
    EXPECT_EQ(std::strlen(DecodeChatRequestMsg(request.data(), request.size())->text), kChatTextSize - 1);
}

TEST(EngineMessages, OnlyPeriodicCorrectionsGoSequenced) {
    struct Row {
        uint16_t id;
        platform::net::Channel channel;
    } rows[] = {
        {1001, platform::net::Channel::Reliable}, {1006, platform::net::Channel::Reliable},
        {1007, platform::net::Channel::Reliable}, {2000, platform::net::Channel::Reliable},
        {3000, platform::net::Channel::Reliable}, {3002, platform::net::Channel::Reliable},
        {2008, platform::net::Channel::Reliable}, {2001, platform::net::Channel::Sequenced},
        {2004, platform::net::Channel::Sequenced}, {3001, platform::net::Channel::Sequenced},
        {2006, platform::net::Channel::Sequenced}, {2007, platform::net::Channel::Reliable},
        {9999, platform::net::Channel::Sequenced},
    };
    // The ids don't split by range: 2006 goes Sequenced while 2007 and 2008 go Reliable, so each
    // row pins its own number.
    for (const Row& row : rows) {
        // The id fills the low half of the type word, lowest byte first, and the upper half is
        // zero: 2001 is D1 07 00 00.
        const uint8_t message[4] = {static_cast<uint8_t>(row.id), static_cast<uint8_t>(row.id >> 8), 0, 0};
        EXPECT_EQ(ChannelOf(message, sizeof message), row.channel) << row.id;
    }
    // An engine message goes through the same choice of channel, and a chat line has to be
    // Reliable.
    const std::vector<uint8_t> chat = EncodeChatMsg(1, "x");
    EXPECT_EQ(ChannelOf(chat.data(), chat.size()), platform::net::Channel::Reliable);
}

}  // namespace

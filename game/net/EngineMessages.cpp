/*
 * Turns the session layer's messages into bytes and back. An encoder gets a zeroed buffer of the
 * message's fixed size from Message, which puts the type at byte 0, and then writes its fields at
 * fixed offsets. A decoder checks type and length with IsMessage before it reads the same offsets,
 * so each pair must change together. Texts pass through CopyNetText in both directions. ChannelOf
 * uses the same type test to tell these messages from the game's own.
 */
#include "game/net/EngineMessages.h"

#include <cstring>
#include <string>


namespace {

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The caller has checked that four bytes lie at this offset. Each byte is widened before the
// shift, so a top byte of 0x80 or more does not run into the sign of an int.
uint32_t GetU32(const uint8_t* data, size_t at) {
    return static_cast<uint32_t>(data[at]) | (static_cast<uint32_t>(data[at + 1]) << 8) |
           (static_cast<uint32_t>(data[at + 2]) << 16) | (static_cast<uint32_t>(data[at + 3]) << 24);
}

std::vector<uint8_t> Message(int32_t type, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    PutU32(bytes, 0, static_cast<uint32_t>(type));
    return bytes;
}

void PutText(std::vector<uint8_t>& bytes, size_t at, size_t size, const char* text) {
    // A null text counts as length 0, and CopyNetText then leaves the field all zero.
    CopyNetText(reinterpret_cast<char*>(bytes.data() + at), size, text, text == nullptr ? 0 : std::strlen(text));
}

// A message holds at least its type's layout; bytes after it are not read.
bool IsMessage(const uint8_t* data, size_t size, int32_t type, size_t layout) {
    // EngineTypeOf gives nothing for a foreign message, and an empty optional equals no type.
    return data != nullptr && size >= layout && EngineTypeOf(data, size) == type;
}

// A chat line must end inside its field: one that does not was not written by this game.
bool IsTerminated(const uint8_t* field, size_t size) { return std::memchr(field, '\0', size) != nullptr; }

}  // namespace

void CopyNetText(char* field, size_t size, const char* text, size_t length) {
    std::memset(field, 0, size);
    // This test must come before size - 1, which would wrap around for a size of 0. A field of 128
    // bytes takes at most 127 bytes of text, and the zeroed rest ends it.
    if (size == 0 || text == nullptr) return;
    const std::string clean = platform::net::CleanText(text, length, size - 1);
    std::memcpy(field, clean.data(), clean.size());
}

std::vector<uint8_t> EncodeCreatePlayerMsg(uint32_t id, const char* name) {
    std::vector<uint8_t> bytes = Message(kCreatePlayerMsg, kCreatePlayerMsgSize);
    PutU32(bytes, 4, id);
    PutText(bytes, 8, kPlayerNameSize, name);
    return bytes;
}

std::vector<uint8_t> EncodeDestroyPlayerMsg(uint32_t id) {
    std::vector<uint8_t> bytes = Message(kDestroyPlayerMsg, kDestroyPlayerMsgSize);
    PutU32(bytes, 4, id);
    return bytes;
}

std::vector<uint8_t> EncodePlayerIdMsg(uint32_t id) {
    std::vector<uint8_t> bytes = Message(kPlayerIdMsg, kPlayerIdMsgSize);
    PutU32(bytes, 4, id);
    return bytes;
}

std::vector<uint8_t> EncodeChatRequestMsg(int32_t mode, int32_t group, const char* text) {
    std::vector<uint8_t> bytes = Message(kChatRequestMsg, kChatRequestMsgSize);
    PutU32(bytes, 4, static_cast<uint32_t>(mode));
    PutU32(bytes, 8, static_cast<uint32_t>(group));
    PutText(bytes, 12, kChatTextSize, text);
    return bytes;
}

std::vector<uint8_t> EncodeChatMsg(uint32_t sender, const char* text) {
    std::vector<uint8_t> bytes = Message(kChatMsg, kChatMsgSize);
    PutU32(bytes, 4, sender);
    PutText(bytes, 8, kChatTextSize, text);
    return bytes;
}

std::optional<int32_t> EngineTypeOf(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 4) return std::nullopt;
    const int32_t type = static_cast<int32_t>(GetU32(data, 0));
    // A game message cannot land in this range by its length field: the id is the low 16 bits of
    // the number, so id 2001 gives a value whose low half is 2001.
    if (type < kCreatePlayerMsg || type > kChatMsg) return std::nullopt;
    return type;
}

std::optional<CreatePlayerMsg> DecodeCreatePlayerMsg(const uint8_t* data, size_t size) {
    if (!IsMessage(data, size, kCreatePlayerMsg, kCreatePlayerMsgSize)) return std::nullopt;
    CreatePlayerMsg message{};
    message.id = GetU32(data, 4);
    // Unlike a chat text, a name that fills all 128 bytes without a terminator is accepted and
    // cut.
    CopyNetText(message.name, sizeof message.name, reinterpret_cast<const char*>(data + 8), kPlayerNameSize);
    return message;
}

std::optional<uint32_t> DecodeIdMsg(int32_t type, const uint8_t* data, size_t size) {
    // Only these two types share the 8-byte layout with an id at byte 4. The type is tested first
    // because a longer message of another type would also meet the length check.
    if ((type != kDestroyPlayerMsg && type != kPlayerIdMsg) || !IsMessage(data, size, type, 8)) return std::nullopt;
    return GetU32(data, 4);
}

std::optional<ChatRequestMsg> DecodeChatRequestMsg(const uint8_t* data, size_t size) {
    // IsMessage must run first: it proves the 524 bytes that the search for a terminator in bytes
    // 12 to 523 needs.
    if (!IsMessage(data, size, kChatRequestMsg, kChatRequestMsgSize) || !IsTerminated(data + 12, kChatTextSize)) {
        return std::nullopt;
    }
    ChatRequestMsg message{};
    message.mode = static_cast<int32_t>(GetU32(data, 4));
    message.group = static_cast<int32_t>(GetU32(data, 8));
    CopyNetText(message.text, sizeof message.text, reinterpret_cast<const char*>(data + 12), kChatTextSize);
    return message;
}

std::optional<ChatMsg> DecodeChatMsg(const uint8_t* data, size_t size) {
    if (!IsMessage(data, size, kChatMsg, kChatMsgSize) || !IsTerminated(data + 8, kChatTextSize)) return std::nullopt;
    ChatMsg message{};
    message.sender = GetU32(data, 4);
    CopyNetText(message.text, sizeof message.text, reinterpret_cast<const char*>(data + 8), kChatTextSize);
    return message;
}

platform::net::Channel ChannelOf(const void* message, size_t size) {
    // Engine messages go reliably, and so does anything too short to hold an id.
    if (message == nullptr || size < 2 || EngineTypeOf(static_cast<const uint8_t*>(message), size)) {
        return platform::net::Channel::Reliable;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(message);
    // The id is stored low byte first: the bytes 0xD1 0x07 read as 2001.
    switch (static_cast<uint16_t>(bytes[0] | (bytes[1] << 8))) {
    case 2001:  // unit states
    case 2004:  // durability
    case 2006:  // AI inputs
    case 3001:  // own unit state
    case 9999:  // echo
        return platform::net::Channel::Sequenced;
    default:
        // AI targets (2007) among them: each is sent once, when the target changed.
        return platform::net::Channel::Reliable;
    }
}

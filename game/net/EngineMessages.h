#pragma once
// The session layer's own messages (types 1 to 5), which keep every machine's player list and
// chat in step. Little-endian, zero-filled; every decoder takes a message at least as long as
// its layout (reading nothing after it) and cuts the text it copies out at its terminator, at a
// character boundary, without control bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/net/Transport.h"

enum EngineMessageType : int32_t {
    kCreatePlayerMsg = 1,
    kDestroyPlayerMsg = 2,
    kPlayerIdMsg = 3,
    kChatRequestMsg = 4,
    kChatMsg = 5,
};

inline constexpr size_t kCreatePlayerMsgSize = 136, kDestroyPlayerMsgSize = 8, kPlayerIdMsgSize = 8,
                        kChatRequestMsgSize = 524, kChatMsgSize = 520;
inline constexpr size_t kPlayerNameSize = 128, kChatTextSize = 512;

struct CreatePlayerMsg {
    uint32_t id;
    char name[kPlayerNameSize];
};

struct ChatRequestMsg {
    int32_t mode;  // 0 every player, 1 a side's squads, 2 one squad
    int32_t group;
    char text[kChatTextSize];
};

struct ChatMsg {
    uint32_t sender;
    char text[kChatTextSize];
};

std::vector<uint8_t> EncodeCreatePlayerMsg(uint32_t id, const char* name);
std::vector<uint8_t> EncodeDestroyPlayerMsg(uint32_t id);
std::vector<uint8_t> EncodePlayerIdMsg(uint32_t id);
std::vector<uint8_t> EncodeChatRequestMsg(int32_t mode, int32_t group, const char* text);
std::vector<uint8_t> EncodeChatMsg(uint32_t sender, const char* text);

// The engine message type of a received message (1 to 5), or nothing for a game message.
std::optional<int32_t> EngineTypeOf(const uint8_t* data, size_t size);
std::optional<CreatePlayerMsg> DecodeCreatePlayerMsg(const uint8_t* data, size_t size);
// Destroy and player-id messages: the id they carry.
std::optional<uint32_t> DecodeIdMsg(int32_t type, const uint8_t* data, size_t size);
std::optional<ChatRequestMsg> DecodeChatRequestMsg(const uint8_t* data, size_t size);
std::optional<ChatMsg> DecodeChatMsg(const uint8_t* data, size_t size);

// Chat decoders refuse a text that does not end inside its field.

// Copies text into a field of `size` bytes: up to the first zero byte or `length`, without
// control bytes, cut at a character boundary to leave room for the terminator; the rest of
// the field is zero.
void CopyNetText(char* field, size_t size, const char* text, size_t length);

// The channel a message goes on: the periodic corrections (unit states, durabilities, AI
// inputs and targets, echo) go sequenced, everything else reliably and in order.
platform::net::Channel ChannelOf(const void* message, size_t size);

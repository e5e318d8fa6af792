#pragma once
// The packets of voice chat, on the session's voice channel. One layout both ways,
// little-endian:
//   +0 u8 kind (1: from a talker to the host, 2: forwarded by the host)
//   +1 u8 flags (bit 0: the last frame of a stretch of speech)
//   +2 u16 sequence (counts the talker's packets)
//   +4 u32 talker (the host writes the sender's id into every packet it forwards)
//   +8 u8 target count n (a talker's packet: 1 to kVoiceTargetLimit; a forwarded one: 0)
//   +9 u32 targets[n] (0 among them: every player)
//   u16 coded length m (1 to kCodedLimit), then the m bytes of one coded 20 ms frame.
// A decoder refuses a packet shorter than its fields or breaking their limits; bytes after the
// coded frame carry no meaning.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

enum class VoicePacketKind : uint8_t { FromTalker = 1, Forwarded = 2 };

inline constexpr size_t kVoiceTargetLimit = 16;
inline constexpr uint8_t kVoiceLastFrame = 0x01;

struct VoicePacket {
    VoicePacketKind kind = VoicePacketKind::FromTalker;
    uint8_t flags = 0;
    uint16_t sequence = 0;
    uint32_t talker = 0;
    std::vector<uint32_t> targets;
    std::vector<uint8_t> coded;
};

// Empty when the packet breaks the limits above.
std::vector<uint8_t> EncodeVoicePacket(const VoicePacket& packet);
std::optional<VoicePacket> DecodeVoicePacket(const uint8_t* data, size_t size);

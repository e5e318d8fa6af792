/*
 * Writes and reads voice packets under the same limits in both directions. The encoder checks the
 * packet before it allocates, and the decoder reads the fields in the order they were written, so
 * a layout change must be made in both.
 */
#include "game/net/VoicePackets.h"

#include <algorithm>

#include "game/net/GameProtocol.h"
#include "platform/voice/VoiceFormat.h"

namespace {

constexpr size_t kHeaderSize = 9;
// The most a packet's fields take; anything after is not read.
constexpr size_t kFieldsLimit = kHeaderSize + 4 * kVoiceTargetLimit + 2 + platform::voice::kCodedLimit;

// Any kind but Forwarded is held to the talker's rule, so both callers check the kind as well.
bool TargetsFit(const VoicePacket& packet) {
    if (packet.kind == VoicePacketKind::Forwarded) return packet.targets.empty();
    return !packet.targets.empty() && packet.targets.size() <= kVoiceTargetLimit;
}

}  // namespace

std::vector<uint8_t> EncodeVoicePacket(const VoicePacket& packet) {
    if ((packet.kind != VoicePacketKind::FromTalker && packet.kind != VoicePacketKind::Forwarded) || !TargetsFit(packet) ||
        packet.coded.empty() || packet.coded.size() > platform::voice::kCodedLimit) {
        return {};
    }
    // Sized exactly: two targets and 40 coded bytes take 9 + 8 + 2 + 40 = 59.
    std::vector<uint8_t> bytes(kHeaderSize + 4 * packet.targets.size() + 2 + packet.coded.size(), 0);
    PacketBuffer writer;
    writer.Init(bytes.data(), static_cast<int32_t>(bytes.size()));
    writer.WriteU8(static_cast<uint8_t>(packet.kind));
    writer.WriteU8(packet.flags);
    writer.WriteU16(packet.sequence);
    writer.WriteU32(packet.talker);
    writer.WriteU8(static_cast<uint8_t>(packet.targets.size()));
    for (uint32_t target : packet.targets) writer.WriteU32(target);
    writer.WriteU16(static_cast<uint16_t>(packet.coded.size()));
    writer.WriteBytes(packet.coded.data(), static_cast<int32_t>(packet.coded.size()));
    return bytes;
}

std::optional<VoicePacket> DecodeVoicePacket(const uint8_t* data, size_t size) {
    // Eleven bytes cover the header and the length field, so the header reads below need no checks
    // of their own.
    if (data == nullptr || size < kHeaderSize + 2) return std::nullopt;
    PacketBuffer reader;
    // The cap also keeps a huge size within int32_t.
    const auto fields = static_cast<int32_t>(std::min(size, kFieldsLimit));
    reader.Init(const_cast<uint8_t*>(data), fields);
    reader.SetLength(fields);
    VoicePacket packet;
    uint8_t kind = 0, count = 0;
    reader.ReadU8(kind);
    reader.ReadU8(packet.flags);
    reader.ReadU16(packet.sequence);
    reader.ReadU32(packet.talker);
    reader.ReadU8(count);
    packet.kind = static_cast<VoicePacketKind>(kind);
    if (kind != static_cast<uint8_t>(VoicePacketKind::FromTalker) && kind != static_cast<uint8_t>(VoicePacketKind::Forwarded)) {
        return std::nullopt;
    }
    // The count is one byte, so at most 255 entries are allocated before TargetsFit refuses more
    // than 16.
    packet.targets.resize(count);
    for (uint32_t& target : packet.targets) {
        if (!reader.ReadU32(target)) return std::nullopt;
    }
    uint16_t length = 0;
    // The length must be read before it is compared. One target and a length of 40 need at least 9
    // + 4 + 2 + 40 = 55 bytes, so the final read finds all of its bytes.
    if (!TargetsFit(packet) || !reader.ReadU16(length) || length == 0 || length > platform::voice::kCodedLimit ||
        size < kHeaderSize + 4 * count + 2 + length) {
        return std::nullopt;
    }
    packet.coded.resize(length);
    reader.ReadBytes(packet.coded.data(), length);
    return packet;
}

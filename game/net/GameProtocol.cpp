/*
 * Converts battle and lobby messages between GameMessage and bytes, and player input between
 * ActionState and a packed form. There are two families: fixed messages, whose size follows from
 * the id, and variable ones, with a 4-byte head of id and payload length before a run of equal
 * records. DecodeGameMessage picks the family, checks sizes and passes on to DecodeFixed or
 * DecodeVariable, which check ranges. EncodeGameMessage mirrors both, so an offset changed on one
 * side must change on the other and in FixedSizeOf. PacketBuffer bounds the payload while it is
 * written.
 */
#include "game/net/GameProtocol.h"

#include <cmath>
#include <cstring>

#include "engine/core/DebugLog.h"
#include "game/battle/Message.h"
#include "game/net/EngineMessages.h"
#include "game/shell/InputRecorder.h"

// Works directly on the caller's memory, which must outlive the buffer's use. A negative capacity
// counts as 0, and both the write and the read position start over.
void PacketBuffer::Init(uint8_t* data, int32_t capacity) {
    m_data = data;
    m_capacity = capacity < 0 ? 0 : capacity;
    m_length = 0;
    m_read = 0;
}

// Writes all or nothing: when the bytes do not fit, m_length stays as it was and the buffer still
// ends at the last whole write.
bool PacketBuffer::WriteBytes(const void* source, int32_t count) {
    if (count < 0 || m_data == nullptr || m_length + count > m_capacity) {
        DebugPrint("送信データバッファ書き込みエラー！！");
        return false;
    }
    std::memcpy(m_data + m_length, source, static_cast<size_t>(count));
    m_length += count;
    return true;
}

bool PacketBuffer::WriteU16(uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return WriteBytes(bytes, 2);
}

bool PacketBuffer::WriteU32(uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return WriteBytes(bytes, 4);
}

// Copies one variable message, whose bytes 2 and 3 give the payload length. Bytes after that
// payload are left out: a span of 30 bytes with a length of 16 adds 20. A fixed message must not
// be passed, since it keeps other data in those two bytes.
bool PacketBuffer::WriteMessage(std::span<const uint8_t> message) {
    if (message.size() < 4) return false;
    const size_t length = static_cast<size_t>(message[2] | (message[3] << 8));
    if (message.size() - 4 < length) return false;
    return WriteBytes(message.data(), static_cast<int32_t>(4 + length));
}

// Gives what is left when fewer than count bytes remain, so the caller must compare the result
// with what it asked for. The limit is m_length, what the buffer holds, and not its capacity.
int32_t PacketBuffer::ReadBytes(void* target, int32_t count) {
    if (m_data == nullptr || count <= 0 || m_read >= m_length) return 0;
    const int32_t n = count < m_length - m_read ? count : m_length - m_read;
    std::memcpy(target, m_data + m_read, static_cast<size_t>(n));
    m_read += n;
    return n;
}

bool PacketBuffer::ReadU8(uint8_t& value) {
    if (m_length - m_read < 1) return false;
    return ReadBytes(&value, 1) == 1;
}

bool PacketBuffer::ReadU16(uint16_t& value) {
    uint8_t b[2];
    // The remaining length is tested before ReadBytes, which would otherwise consume a single last
    // byte. A failed read thus moves nothing and leaves value untouched.
    if (m_length - m_read < 2 || ReadBytes(b, 2) != 2) return false;
    value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool PacketBuffer::ReadU32(uint32_t& value) {
    uint8_t b[4];
    if (m_length - m_read < 4 || ReadBytes(b, 4) != 4) return false;
    value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
            (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool PacketBuffer::ReadI32(int32_t& value) {
    uint32_t raw = 0;
    if (!ReadU32(raw)) return false;
    value = static_cast<int32_t>(raw);
    return true;
}

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }
// The bits are copied, not converted, so NaN and infinity come through as sent; the callers that
// need a real position test for them.
float F32(const uint8_t* p) {
    const uint32_t raw = U32(p);
    float value;
    std::memcpy(&value, &raw, 4);
    return value;
}

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutF32(uint8_t* p, float v) {
    uint32_t raw;
    std::memcpy(&raw, &v, 4);
    Put32(p, raw);
}

bool IsLobbySquad(int32_t squad) { return squad == 0 || squad == 1; }
bool IsSlot(int32_t slot) { return slot >= 0 && slot <= 3; }

// The route points (16 bytes each from byte 28: a used flag, then x, y, z) that the receivers
// of an order read lie somewhere: a position that is not a number would send a machine
// nowhere. A route order's five are read (the player's controller takes them all), a probe
// order's first; the other orders read none, whatever their points hold.
constexpr size_t kOrderRouteAt = 28, kOrderRoutePointSize = 16;
size_t RoutePointsRead(int32_t code) { return code == kMsgRoute ? kRoutePoints : code == kMsgProbe ? 1 : 0; }
bool IsFiniteRoute(const uint8_t* order) {
    // Point i starts at 28 + 16 x i, so the fifth ends at byte 108. That is just what the 120-byte
    // order message holds after its first 12 bytes.
    const size_t points = RoutePointsRead(I32(order));
    for (size_t point = 0; point < points; ++point) {
        const uint8_t* at = order + kOrderRouteAt + point * kOrderRoutePointSize;
        for (size_t axis = 1; axis <= 3; ++axis)
            if (!std::isfinite(F32(at + axis * 4))) return false;
    }
    return true;
}

// Record layouts of variable payloads.
void WriteInput(uint8_t* p, const NetInput& in) {
    // Clears the bytes between the fields too. EncodeGameMessage passes an uninitialised record,
    // whose leftovers would otherwise be sent.
    std::memset(p, 0, kNetInputSize);
    p[4] = in.squad;
    p[5] = in.slot;
    Put32(p + 8, in.axes);
    // Twelve action bits travel. ReadInput applies the same mask, so higher bits from a sender do
    // not reach the game.
    Put32(p + 12, in.bits & 0xFFF);
}
NetInput ReadInput(const uint8_t* p) {
    return NetInput{p[4], p[5], U32(p + 8), U32(p + 12) & 0xFFF};
}

void WriteState(uint8_t* p, const NetUnitState& s) {
    std::memset(p, 0, kNetUnitStateSize);
    Put32(p, static_cast<uint32_t>(s.Tick));
    // The index travels in one byte, so it has to lie within 0 to 255.
    p[4] = static_cast<uint8_t>(s.UnitIndex);
    PutF32(p + 8, s.X);
    PutF32(p + 12, s.Y);
    PutF32(p + 16, s.Z);
    Put32(p + 20, static_cast<uint32_t>(s.Yaw));
    Put32(p + 24, static_cast<uint32_t>(s.Yaw2));
    p[28] = static_cast<uint8_t>(s.WeaponSlot);  // -1 (none) travels as 255
    Put16(p + 30, s.Ammo);
}
std::optional<NetUnitState> ReadState(const uint8_t* p) {
    // The field order follows NetUnitState's declaration, and the offsets follow WriteState.
    NetUnitState s{I32(p), p[4], F32(p + 8), F32(p + 12), F32(p + 16), I32(p + 20), I32(p + 24), p[28], U16(p + 30)};
    if (!std::isfinite(s.X) || !std::isfinite(s.Y) || !std::isfinite(s.Z)) return std::nullopt;
    // Slots 0 to 10 and the 255 that stands for none are accepted. The value stays 255 after
    // reading and is not turned back into -1.
    if (s.WeaponSlot > 10 && s.WeaponSlot != 255) return std::nullopt;
    return s;
}

void WriteAiInput(uint8_t* p, const NetAiInput& in) {
    std::memset(p, 0, kNetAiInputSize);
    p[0] = in.squad;
    p[1] = in.slot;
    Put32(p + 4, in.axes);
    // These bits travel whole, without the 12-bit mask that WriteInput applies.
    Put32(p + 8, in.bits);
}

// A variable message: header checked, payload of prefix bytes then whole records. Bytes after
// the payload the header gives are not read.
std::optional<size_t> RecordCount(const uint8_t* data, size_t size, size_t prefix, size_t record, size_t limit,
                                  Refusal& why) {
    // The caller has made sure of at least 4 bytes, so size - 4 does not wrap.
    const size_t length = U16(data + 2);
    if (length > size - 4 || length > kPayloadLimit) {
        why = Refusal::WrongPayload;
        return std::nullopt;
    }
    // Testing the prefix first keeps the subtraction from wrapping. With a prefix of 4 and records
    // of 8 bytes, a length of 20 gives 2 records, while 22 leaves 2 bytes over and is refused.
    if (length < prefix || (length - prefix) % record != 0 || (length - prefix) / record > limit) {
        why = Refusal::WrongPayload;
        return std::nullopt;
    }
    return (length - prefix) / record;
}

// Fills m as it goes and returns a copy. After a refusal m may be half filled, so the caller uses
// the result and not m.
std::optional<GameMessage> DecodeVariable(GameMessage& m, const uint8_t* data, size_t size, Refusal& why) {
    const uint8_t* payload = data + 4;
    switch (m.id) {
    case kMsgRelayedInput:
    case kMsgInput: {
        const auto n = RecordCount(data, size, 0, kNetInputSize, 1, why);
        // RecordCount lets an empty payload through as 0 records, so the count is tested again: an
        // input message carries exactly one.
        if (!n || *n != 1) {
            why = Refusal::WrongPayload;
            return std::nullopt;
        }
        m.input = ReadInput(payload);
        if (!IsSlot(m.input.slot)) {
            why = Refusal::OutOfRange;
            return std::nullopt;
        }
        return m;
    }
    case kMsgUnitStates:
    case kMsgUnitState: {
        // Both ids share the record layout. The plural form may carry no states at all, the single
        // form needs exactly one.
        const size_t limit = m.id == kMsgUnitState ? 1 : kUnitStatesLimit;
        const auto n = RecordCount(data, size, 0, kNetUnitStateSize, limit, why);
        if (!n || (m.id == kMsgUnitState && *n != 1)) {
            why = Refusal::WrongPayload;
            return std::nullopt;
        }
        for (size_t i = 0; i < *n; ++i) {
            const auto state = ReadState(payload + i * kNetUnitStateSize);
            // One bad state refuses the whole message, so the receiver does not get a partial
            // list.
            if (!state) {
                why = Refusal::OutOfRange;
                return std::nullopt;
            }
            m.states.push_back(*state);
        }
        return m;
    }
    case kMsgAiInputs: {
        const auto n = RecordCount(data, size, 4, kNetAiInputSize, kAiInputsLimit, why);
        if (!n) return std::nullopt;
        // The frame is the 4-byte prefix that RecordCount has just shown to be present; the
        // records start behind it.
        m.frame = U32(payload);
        for (size_t i = 0; i < *n; ++i) {
            const uint8_t* p = payload + 4 + i * kNetAiInputSize;
            m.aiInputs.push_back(NetAiInput{p[0], p[1], U32(p + 4), U32(p + 8)});
        }
        return m;
    }
    case kMsgAiTargets: {
        const auto n = RecordCount(data, size, 4, kNetAiTargetSize, kAiTargetsLimit, why);
        if (!n) return std::nullopt;
        m.frame = U32(payload);
        for (size_t i = 0; i < *n; ++i) {
            const uint8_t* p = payload + 4 + i * kNetAiTargetSize;
            const NetAiTarget target{I32(p), I32(p + 4)};
            // A target of -1 passes and anything lower is refused, while the unit itself must not
            // be negative. The fixed target message follows the same rule.
            if (target.unit < 0 || target.target < -1) {
                why = Refusal::OutOfRange;
                return std::nullopt;
            }
            m.aiTargets.push_back(target);
        }
        return m;
    }
    default:
        why = Refusal::UnknownId;
        return std::nullopt;
    }
}

std::optional<GameMessage> DecodeFixed(GameMessage& m, const uint8_t* data, Refusal& why) {
    // Set in advance so that each early return below reports a range error; the end of the
    // function clears it. The offsets need no length checks here, because DecodeGameMessage has
    // compared the size with FixedSizeOf.
    why = Refusal::OutOfRange;
    switch (m.id) {
    case kMsgJoinSquad:
    case kMsgLeaveSquad:
        m.player = U32(data + 4);
        m.squad = I32(data + 8);
        m.slot = I32(data + 12);
        if (!IsLobbySquad(m.squad) || !IsSlot(m.slot)) return std::nullopt;
        break;
    case kMsgSquadName:  // the lobby takes the name and does nothing with it
        m.player = U32(data + 4);
        m.squad = I32(data + 8);
        CopyNetText(m.name, sizeof m.name, reinterpret_cast<const char*>(data + 12), kSquadNameSize);
        break;
    case kMsgEquipment:
        m.player = U32(data + 4);
        std::memcpy(m.machine.bytes, data + 8, kItemKeySize);
        // Eleven keys of 12 bytes from byte 20 end at 20 + 132 = 152, the size of the message.
        for (size_t i = 0; i < 11; ++i) std::memcpy(m.equipment[i].bytes, data + 20 + i * kItemKeySize, kItemKeySize);
        break;
    case kMsgMemberMode:  // a status the lobby does not know shows as unknown
        m.player = U32(data + 4);
        m.status = I32(data + 8);
        break;
    case kMsgReady:  // any byte but 0 is ready
        m.player = U32(data + 4);
        m.ready = data[8];
        break;
    case kMsgOrder:
        m.squad = I32(data + 4);
        m.slot = I32(data + 8);
        // The order is copied as raw bytes, and the route test then runs on the copy.
        std::memcpy(m.order, data + 12, kOrderSize);
        if (m.squad < 0 || !IsSlot(m.slot) || !IsFiniteRoute(m.order)) return std::nullopt;
        break;
    case kMsgDurability:
        // This message is packed tighter than the others: the unit is a single byte right after
        // the id, and the durability has 16 bits.
        m.unit = data[2];
        m.durability = U16(data + 4);
        m.flag = data[6];
        break;
    case kMsgWaypointReached:
        m.squad = I32(data + 4);
        m.slot = I32(data + 8);
        if (m.squad < 0 || !IsSlot(m.slot)) return std::nullopt;
        break;
    case kMsgText:
        // The text starts right after the id, so the 46-byte message leaves 44 bytes for it.
        CopyNetText(m.text, sizeof m.text, reinterpret_cast<const char*>(data + 2), kTextSize);
        break;
    case kMsgTarget:
        m.unit = I32(data + 4);
        m.target = I32(data + 8);
        if (m.unit < 0 || m.target < -1) return std::nullopt;
        break;
    case kMsgEcho:
        m.player = U32(data + 4);
        m.time = I32(data + 8);
        break;
    default:  // the bare messages 1007 to 1010
        break;
    }
    why = Refusal::None;
    return m;
}

}  // namespace

GameMessage MakeMessage(uint16_t id, uint32_t player, int32_t squad, int32_t slot) {
    GameMessage message;
    message.id = id;
    message.player = player;
    message.squad = squad;
    message.slot = slot;
    return message;
}

// The key is three little-endian numbers in a row, 12 bytes in all, and is copied into messages as
// it stands. A value of -1 becomes four 0xFF bytes.
ItemKey MakeItemKey(int32_t country, int32_t type, int32_t reg) {
    ItemKey key{};
    Put32(key.bytes, static_cast<uint32_t>(country));
    Put32(key.bytes + 4, static_cast<uint32_t>(type));
    Put32(key.bytes + 8, static_cast<uint32_t>(reg));
    return key;
}

// Total sizes with the id included. A 0 means the id has no fixed layout, which is true of
// variable ids as well as unknown ones, so DecodeGameMessage asks IsVariable first. A size must
// cover the last byte that DecodeFixed reads: the echo's time ends at byte 11, hence 12.
size_t FixedSizeOf(uint16_t id) {
    switch (id) {
    case kMsgJoinSquad:
    case kMsgLeaveSquad: return 16;
    case kMsgSquadName: return 140;
    case kMsgEquipment: return 152;
    case kMsgMemberMode:
    case kMsgReady: return 12;
    case kMsgMissionStart:
    case kMsgReserved1008:
    case kMsgResume:
    case kMsgWithdraw: return 2;
    case kMsgOrder: return 120;
    case kMsgDurability: return 8;
    case kMsgWaypointReached: return 12;
    case kMsgText: return 46;
    case kMsgTarget:
    case kMsgEcho: return 12;
    default: return 0;
    }
}

bool IsVariable(uint16_t id) {
    return id == kMsgRelayedInput || id == kMsgUnitStates || id == kMsgAiInputs || id == kMsgAiTargets ||
           id == kMsgInput || id == kMsgUnitState;
}

// Returns a message or nothing; why may be null and receives Refusal::None on success. A message
// longer than its layout is accepted and the extra bytes are ignored.
std::optional<GameMessage> DecodeGameMessage(const uint8_t* data, size_t size, Refusal* why) {
    Refusal reason = Refusal::None;
    std::optional<GameMessage> result;
    if (data == nullptr || size < 2) {
        reason = Refusal::TooShort;
    } else {
        GameMessage m;
        m.id = U16(data);
        if (IsVariable(m.id)) {
            // The payload length sits in bytes 2 and 3, so a variable message needs 4 bytes before
            // RecordCount may look at it.
            if (size < 4) {
                reason = Refusal::TooShort;
            } else {
                result = DecodeVariable(m, data, size, reason);
            }
        } else if (FixedSizeOf(m.id) == 0) {
            reason = Refusal::UnknownId;
        } else if (size < FixedSizeOf(m.id)) {
            reason = Refusal::WrongSize;
        } else {
            result = DecodeFixed(m, data, reason);
        }
    }
    if (result) reason = Refusal::None;
    if (why != nullptr) *why = reason;
    return result;
}

std::vector<uint8_t> EncodeGameMessage(const GameMessage& m) {
    if (IsVariable(m.id)) {
        // Starts at the largest possible size and is cut to the real one at the end.
        std::vector<uint8_t> bytes(4 + kPayloadLimit, 0);
        Put16(bytes.data(), m.id);
        PacketBuffer buffer;
        // The buffer begins behind the 4-byte head, so its length is the payload length itself.
        buffer.Init(bytes.data() + 4, static_cast<int32_t>(kPayloadLimit));
        // Scratch space for three kinds of record, so the unit state must remain the largest of
        // them.
        uint8_t record[kNetUnitStateSize];
        switch (m.id) {
        case kMsgRelayedInput:
        case kMsgInput:
            WriteInput(record, m.input);
            buffer.WriteBytes(record, kNetInputSize);
            break;
        case kMsgUnitStates:
        case kMsgUnitState:
            for (const NetUnitState& s : m.states) {
                WriteState(record, s);
                // The single form stops after the first state and needs one in the list. In the
                // plural form a state that no longer fits ends the list, leaving whole records.
                if (!buffer.WriteBytes(record, kNetUnitStateSize) || m.id == kMsgUnitState) break;
            }
            break;
        case kMsgAiInputs:
            buffer.WriteU32(m.frame);
            for (const NetAiInput& in : m.aiInputs) {
                WriteAiInput(record, in);
                if (!buffer.WriteBytes(record, kNetAiInputSize)) break;
            }
            break;
        case kMsgAiTargets:
            buffer.WriteU32(m.frame);
            for (const NetAiTarget& t : m.aiTargets) {
                if (!buffer.WriteI32(t.unit) || !buffer.WriteI32(t.target)) break;
            }
            break;
        }
        // The length can be filled in only now, when the number of records that fitted is known.
        Put16(bytes.data() + 2, static_cast<uint16_t>(buffer.GetLength()));
        bytes.resize(4 + static_cast<size_t>(buffer.GetLength()));
        return bytes;
    }
    const size_t size = FixedSizeOf(m.id);
    // An unknown id gives an empty vector, which the caller has to expect.
    if (size == 0) return {};
    // Starting from zeros fixes the padding, such as the three bytes after the ready flag, and
    // leaves the messages of 2 bytes complete once the id is in.
    std::vector<uint8_t> bytes(size, 0);
    uint8_t* p = bytes.data();
    Put16(p, m.id);
    switch (m.id) {
    case kMsgJoinSquad:
    case kMsgLeaveSquad:
        Put32(p + 4, m.player);
        Put32(p + 8, static_cast<uint32_t>(m.squad));
        Put32(p + 12, static_cast<uint32_t>(m.slot));
        break;
    case kMsgSquadName:
        Put32(p + 4, m.player);
        Put32(p + 8, static_cast<uint32_t>(m.squad));
        CopyNetText(reinterpret_cast<char*>(p + 12), kSquadNameSize, m.name, sizeof m.name);
        break;
    case kMsgEquipment:
        Put32(p + 4, m.player);
        std::memcpy(p + 8, m.machine.bytes, kItemKeySize);
        for (size_t i = 0; i < 11; ++i) std::memcpy(p + 20 + i * kItemKeySize, m.equipment[i].bytes, kItemKeySize);
        break;
    case kMsgMemberMode:
        Put32(p + 4, m.player);
        Put32(p + 8, static_cast<uint32_t>(m.status));
        break;
    case kMsgReady:
        Put32(p + 4, m.player);
        p[8] = m.ready;
        break;
    case kMsgOrder:
        Put32(p + 4, static_cast<uint32_t>(m.squad));
        Put32(p + 8, static_cast<uint32_t>(m.slot));
        std::memcpy(p + 12, m.order, kOrderSize);
        break;
    case kMsgDurability:
        // Only the low byte of the unit number is sent, so it must lie within 0 to 255.
        p[2] = static_cast<uint8_t>(m.unit);
        Put16(p + 4, m.durability);
        p[6] = m.flag;
        break;
    case kMsgWaypointReached:
        Put32(p + 4, static_cast<uint32_t>(m.squad));
        Put32(p + 8, static_cast<uint32_t>(m.slot));
        break;
    case kMsgText:
        CopyNetText(reinterpret_cast<char*>(p + 2), kTextSize, m.text, sizeof m.text);
        break;
    case kMsgTarget:
        Put32(p + 4, static_cast<uint32_t>(m.unit));
        Put32(p + 8, static_cast<uint32_t>(m.target));
        break;
    case kMsgEcho:
        Put32(p + 4, m.player);
        Put32(p + 8, static_cast<uint32_t>(m.time));
        break;
    default:
        break;
    }
    return bytes;
}

// Chooses the lobby squad a group message is for. Outside mode 1 the group is the squad itself: 1
// gives 1, and 5 gives kNoSuchGroup. In mode 1 the game mode decides: 1 puts everybody in squad 0
// whatever the group, 2 uses the group as the squad, and any other value gives kNobody.
int32_t LobbySquadOf(int32_t mode, int32_t group, int32_t gameMode) {
    const int32_t squad = group == 0 || group == 1 ? group : kNoSuchGroup;
    if (mode != 1) return squad;
    if (gameMode == 1) return 0;
    return gameMode == 2 ? squad : kNobody;
}

uint8_t PackAxis(float value) {
    // The negated comparison is what catches NaN, which fails every ordered comparison and so ends
    // up as -1.
    if (!(value >= -1.0f)) value = value > 1.0f ? 1.0f : -1.0f;  // below the range, or not a number
    if (value > 1.0f) value = 1.0f;
    // Maps -1 to 1 onto 0 to 200: 0 gives 100 and 0.5 gives 150. The cast drops the fraction, so
    // the axis travels in steps of 0.01.
    return static_cast<uint8_t>(static_cast<int32_t>((value + 1.0f) * 100.0f));
}

float UnpackAxis(uint8_t byte) {
    const float value = (static_cast<int32_t>(byte) - 100) * 0.01f;
    // Bytes 201 to 255 are not produced by PackAxis, but a received one may hold them: 255 would
    // give 1.55 and is held at 1.
    return value > 1.0f ? 1.0f : value;
}

NetInput PackInput(const ActionState& state, uint8_t squad, uint8_t slot) {
    NetInput input{squad, slot, 0, 0};
    // One byte per axis, from the top: mouseY, strafe, mouseX, forward. With all axes at rest the
    // word is 0x64646464; a word of 0 would mean -1 on all four.
    input.axes = (static_cast<uint32_t>(PackAxis(state.mouseY)) << 24) | (static_cast<uint32_t>(PackAxis(state.strafe)) << 16) |
                 (static_cast<uint32_t>(PackAxis(state.mouseX)) << 8) | PackAxis(state.forward);
    for (int i = 0; i < kActionCount; ++i) {
        // Action i becomes bit i for any value other than 0, so its strength is lost and
        // UnpackInput gives back 0 or 1.
        if (state.actions[i] != 0) input.bits |= 1u << i;
    }
    return input;
}

void UnpackInput(const NetInput& input, ActionState& state) {
    // Clears whatever the packet does not carry, so nothing remains from the previous state; the
    // wheel is among the values that are not sent.
    std::memset(&state, 0, sizeof state);
    state.mouseY = UnpackAxis(static_cast<uint8_t>(input.axes >> 24));
    state.strafe = UnpackAxis(static_cast<uint8_t>(input.axes >> 16));
    state.mouseX = UnpackAxis(static_cast<uint8_t>(input.axes >> 8));
    state.forward = UnpackAxis(static_cast<uint8_t>(input.axes));
    state.wheel = 0.0f;
    for (int i = 0; i < kActionCount; ++i) state.actions[i] = (input.bits >> i) & 1u;
}

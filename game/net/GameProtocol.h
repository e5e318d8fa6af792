#pragma once
// The game's messages between the host and client peers: lobby actions, the mission start,
// input, machine states, targets and orders. Each is written field by field (little-endian,
// unused bytes zero) and decoded from bytes with its length checked before any field is
// read: a message shorter than its id's layout, an unknown id, a payload longer than the
// message or not whole records, a squad, slot, status or ready flag out of range, or a unit
// state or a position an order is read for that is not a finite number is refused. Bytes after
// a message's layout (after a variable message's payload) are not read.
// Texts taken out are cut at their field's size at a character boundary and cleaned of
// control bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "game/battle/NetUnitState.h"  // the world's record of one unit's state

struct ActionState;

enum GameMessageId : uint16_t {
    kMsgJoinSquad = 1001,
    kMsgLeaveSquad = 1002,
    kMsgSquadName = 1003,
    kMsgEquipment = 1004,
    kMsgMemberMode = 1005,
    kMsgReady = 1006,
    kMsgMissionStart = 1007,
    kMsgReserved1008 = 1008,
    kMsgResume = 1009,
    kMsgWithdraw = 1010,
    kMsgOrder = 1011,
    kMsgRelayedInput = 2000,
    kMsgUnitStates = 2001,
    kMsgDurability = 2004,
    kMsgWaypointReached = 2005,
    kMsgAiInputs = 2006,
    kMsgAiTargets = 2007,
    kMsgText = 2008,
    kMsgInput = 3000,
    kMsgUnitState = 3001,
    kMsgTarget = 3002,
    kMsgEcho = 9999,
};

inline constexpr size_t kPayloadLimit = 1024;
// The lobby's squads (0 Fox, 1 Hound) and the slots of each.
inline constexpr int32_t kLobbySquads = 2, kLobbySlots = 4;
inline constexpr size_t kSquadNameSize = 128, kTextSize = 44, kOrderSize = 108, kItemKeySize = 12;
inline constexpr size_t kNetInputSize = 16, kNetUnitStateSize = 32, kNetAiInputSize = 12, kNetAiTargetSize = 8;
inline constexpr size_t kUnitStatesLimit = 32, kAiInputsLimit = 85, kAiTargetsLimit = 127;

// The payload writer and reader of variable messages.
class PacketBuffer {
public:
    void Init(uint8_t* data, int32_t capacity);
    // False, writing nothing, when the bytes do not fit.
    bool WriteBytes(const void* source, int32_t count);
    bool WriteU8(uint8_t value) { return WriteBytes(&value, 1); }
    bool WriteU16(uint16_t value);
    bool WriteU32(uint32_t value);
    bool WriteI32(int32_t value) { return WriteU32(static_cast<uint32_t>(value)); }
    // Appends a variable message whole: its u16 id, its u16 payload length and that many payload
    // bytes. False, writing nothing, when they do not fit or the message is shorter than that.
    bool WriteMessage(std::span<const uint8_t> message);
    // Copies up to count bytes, never past the length; the number copied.
    int32_t ReadBytes(void* target, int32_t count);
    bool ReadU8(uint8_t& value);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadI32(int32_t& value);
    int32_t GetLength() const { return m_length; }
    void SetLength(int32_t length) { m_length = length < 0 ? 0 : (length > m_capacity ? m_capacity : length); }

private:
    int32_t m_capacity = 0;
    int32_t m_length = 0;
    int32_t m_read = 0;
    uint8_t* m_data = nullptr;
};

// A key of the unit or weapon list as it travels: country, type and record, three i32s.
struct ItemKey {
    uint8_t bytes[kItemKeySize];
};
ItemKey MakeItemKey(int32_t country, int32_t type, int32_t reg);

struct NetInput {
    uint8_t squad;
    uint8_t slot;
    uint32_t axes;  // mouse y, strafe, mouse x, forward from the high byte down
    uint32_t bits;  // action i in bit i, 0 to 11
};

struct NetAiInput {
    uint8_t squad;
    uint8_t slot;
    uint32_t axes;
    uint32_t bits;
};

struct NetAiTarget {
    int32_t unit;
    int32_t target;
};

// One decoded game message: id and the fields its layout has.
struct GameMessage {
    uint16_t id = 0;
    uint32_t player = 0;  // lobby messages; 9999: the player to answer
    int32_t squad = 0;    // lobby messages; 1011, 2005: issuer's squad index
    int32_t slot = 0;     // lobby messages; 1011, 2005: issuer's member slot
    int32_t status = 0;   // 1005
    uint8_t ready = 0;    // 1006
    char name[kSquadNameSize] = {};  // 1003
    ItemKey machine{};               // 1004
    ItemKey equipment[11]{};         // 1004
    uint8_t order[kOrderSize] = {};  // 1011
    int32_t unit = 0;                // 2004, 3002
    int32_t target = 0;              // 3002
    uint16_t durability = 0;         // 2004
    uint8_t flag = 0;                // 2004
    int32_t time = 0;                // 9999
    char text[kTextSize] = {};       // 2008
    uint32_t frame = 0;              // 2006, 2007
    NetInput input{};                // 2000, 3000
    std::vector<NetUnitState> states;     // 2001, 3001
    std::vector<NetAiInput> aiInputs;     // 2006
    std::vector<NetAiTarget> aiTargets;   // 2007
};

// A message with its id and, for the lobby messages, the player, squad and slot.
GameMessage MakeMessage(uint16_t id, uint32_t player = 0, int32_t squad = 0, int32_t slot = 0);

// The size on the wire of a fixed message, or 0 for a variable or unknown one.
size_t FixedSizeOf(uint16_t id);
bool IsVariable(uint16_t id);

// Why a received message was refused (None: accepted).
enum class Refusal : uint8_t { None, TooShort, UnknownId, WrongSize, WrongPayload, OutOfRange };

std::optional<GameMessage> DecodeGameMessage(const uint8_t* data, size_t size, Refusal* why = nullptr);
// The message's bytes; variable messages hold as many records as fit in the payload.
std::vector<uint8_t> EncodeGameMessage(const GameMessage& message);

// The lobby squad (0 or 1) that a chat line or voice of mode 1 (a side) or 2 (a squad) with
// group reaches in the lobby, in game mode 1 (co-operative: always squad 0) or 2 (versus);
// kNobody in another game mode, kNoSuchGroup for a group other than 0 or 1 where one is needed.
inline constexpr int32_t kNobody = -1, kNoSuchGroup = -2;
int32_t LobbySquadOf(int32_t mode, int32_t group, int32_t gameMode);

// Axis packing: -1..1 to 0..200 (out of range and not-a-number clamped), and back, clamped.
uint8_t PackAxis(float value);
float UnpackAxis(uint8_t byte);
// The input record of an action state, and the action state rebuilt from one (wheel 0).
NetInput PackInput(const ActionState& state, uint8_t squad, uint8_t slot);
void UnpackInput(const NetInput& input, ActionState& state);

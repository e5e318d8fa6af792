// The game messages: golden bytes both ways for every id, the axis and action-bit packings,
// the payload writer's bounds, and a table of malformed messages that are refused.
#include "game/net/GameProtocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/shell/InputRecorder.h"

namespace {

// Expected bytes, written independently of the encoder.
class Bytes {
public:
    // Returning the builder lets a row read as one chain in wire order, with nothing checked or
    // aligned on the way; padding has to be spelled out with zeros().
    Bytes& u8(uint8_t v) { b.push_back(v); return *this; }
    // Low byte first: 1001 is 0x03E9 and becomes E9 03. u32 and f32 are built from this, so the
    // whole builder is little-endian whatever the machine running the test.
    Bytes& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
    Bytes& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
    // Copies the bit pattern instead of converting the value: 1.5f is 0x3FC00000 and goes out as
    // 00 00 C0 3F.
    Bytes& f32(float v) { uint32_t r; std::memcpy(&r, &v, 4); return u32(r); }
    Bytes& zeros(size_t n) { b.insert(b.end(), n, 0); return *this; }
    // Pads the text with zeros to the width of its field, so "Hound" in 128 bytes is 5 characters
    // and 123 zeros. The text must not be longer than the field, because the unsigned subtraction
    // would wrap to a huge count.
    Bytes& text(const std::string& s, size_t field) { b.insert(b.end(), s.begin(), s.end()); return zeros(field - s.size()); }
    Bytes& fill(uint8_t v, size_t n) { b.insert(b.end(), n, v); return *this; }
    std::vector<uint8_t> b;
};

// Just the unit number varies, so two records in one message can be told apart while the rest of
// their bytes stay the same. StateBytes below repeats these values by hand and must change
// together with them.
NetUnitState State(uint8_t unit) { return NetUnitState{77, unit, 1.5f, -2.0f, 300.25f, 0x4000, -3000, 255, 0}; }

// Appends one 32-byte record: 4 + 1 + 3 padding + 12 for the position + 4 + 4 + 1 + 1 padding + 2.
// Taking and returning the builder by value lets calls nest, the inner call giving the earlier
// record.
Bytes StateBytes(Bytes b, uint8_t unit) {
    return b.u32(77).u8(unit).zeros(3).f32(1.5f).f32(-2.0f).f32(300.25f).u32(0x4000).u32(static_cast<uint32_t>(-3000))
        .u8(255).zeros(1).u16(0);
}

// The name labels a failure through SCOPED_TRACE. Message and bytes describe the same values
// twice, so changing a field means changing both sides of its row.
struct Golden {
    const char* name;
    GameMessage message;
    std::vector<uint8_t> bytes;
};

std::vector<Golden> GoldenMessages() {
    std::vector<Golden> rows;
    // MakeMessage takes id, player, squad and slot. The two zeros after the id align the 32-bit
    // fields, giving 2 + 2 + 3 * 4 = 16 bytes. Three different values would expose swapped fields.
    rows.push_back({"JoinSquad", MakeMessage(1001, 7, 1, 3), Bytes().u16(1001).zeros(2).u32(7).u32(1).u32(3).b});
    rows.push_back({"LeaveSquad", MakeMessage(1002, 0, 0, 2), Bytes().u16(1002).zeros(2).u32(0).u32(0).u32(2).b});
    GameMessage name = MakeMessage(1003, 9, 1, 0);
    std::strcpy(name.name, "Hound");
    rows.push_back({"SquadName", name, Bytes().u16(1003).zeros(2).u32(9).u32(1).text("Hound", 128).b});
    GameMessage equipment = MakeMessage(1004, 4, 0, 0);
    equipment.squad = equipment.slot = 0;
    // Different fill bytes prove that the machine's key comes before the equipment: one 12-byte
    // key of A1, then 132 / 12 = 11 keys of B2.
    std::memset(equipment.machine.bytes, 0xA1, kItemKeySize);
    for (ItemKey& key : equipment.equipment) std::memset(key.bytes, 0xB2, kItemKeySize);
    rows.push_back({"Equipment", equipment, Bytes().u16(1004).zeros(2).u32(4).fill(0xA1, 12).fill(0xB2, 132).b});
    GameMessage mode;
    mode.id = 1005;
    mode.player = 3;
    mode.status = 15;
    rows.push_back({"MemberMode", mode, Bytes().u16(1005).zeros(2).u32(3).u32(15).b});
    GameMessage ready;
    ready.id = 1006;
    ready.player = 3;
    ready.ready = 1;
    rows.push_back({"Ready", ready, Bytes().u16(1006).zeros(2).u32(3).u8(1).zeros(3).b});
    // These ids have no fields, so the whole message is the two bytes of the id, without the
    // padding that other messages carry.
    for (uint16_t id : {1007, 1008, 1009, 1010}) {
        GameMessage bare;
        bare.id = id;
        rows.push_back({"Bare", bare, Bytes().u16(id).b});
    }
    GameMessage order = MakeMessage(1011, 0, 2, 1);
    // The order record is opaque here: 108 equal bytes after squad and slot, 120 in all. The
    // player is not part of this message.
    std::memset(order.order, 0x5C, kOrderSize);
    rows.push_back({"Order", order, Bytes().u16(1011).zeros(2).u32(2).u32(1).fill(0x5C, 108).b});
    GameMessage relayed;
    relayed.id = 2000;
    // The axes value holds the bytes 100, 0, 200, 100 from lowest to highest, and 0x801 sets
    // actions 0 and 11. The 16 in the header counts the payload after the first four bytes,
    // including its four leading zeros.
    relayed.input = NetInput{1, 2, 0x64C80064, 0x801};
    rows.push_back({"RelayedInput", relayed, Bytes().u16(2000).u16(16).zeros(4).u8(1).u8(2).zeros(2).u32(0x64C80064).u32(0x801).b});
    GameMessage input = relayed;
    input.id = 3000;
    rows.push_back({"Input", input, Bytes().u16(3000).u16(16).zeros(4).u8(1).u8(2).zeros(2).u32(0x64C80064).u32(0x801).b});
    GameMessage states;
    states.id = 2001;
    // The payload length is 2 * 32 = 64, and no record count is sent: the number of records
    // follows from the length. The next row shows the same id with a length of 0.
    states.states = {State(4), State(9)};
    rows.push_back({"UnitStates", states, StateBytes(StateBytes(Bytes().u16(2001).u16(64), 4), 9).b});
    GameMessage none;
    none.id = 2001;
    rows.push_back({"UnitStatesWithoutRecords", none, Bytes().u16(2001).u16(0).b});
    GameMessage own;
    own.id = 3001;
    own.states = {State(12)};
    rows.push_back({"UnitState", own, StateBytes(Bytes().u16(3001).u16(32), 12).b});
    GameMessage durability;
    durability.id = 2004;
    durability.unit = 200;
    durability.durability = 0xBEEF;
    rows.push_back({"Durability", durability, Bytes().u16(2004).u8(200).zeros(1).u16(0xBEEF).u8(0).zeros(1).b});
    GameMessage waypoint = MakeMessage(2005, 0, 3, 2);
    rows.push_back({"WaypointReached", waypoint, Bytes().u16(2005).zeros(2).u32(3).u32(2).b});
    GameMessage ai;
    ai.id = 2006;
    ai.frame = 600;
    // The length 16 is the 4-byte frame plus one 12-byte record. 0x1FFFF needs 17 bits, so an
    // action field cut to 16 bits would fail this row.
    ai.aiInputs = {NetAiInput{1, 3, 0x01020304, 0x1FFFF}};
    rows.push_back({"AiInputs", ai, Bytes().u16(2006).u16(16).u32(600).u8(1).u8(3).zeros(2).u32(0x01020304).u32(0x1FFFF).b});
    GameMessage targets;
    targets.id = 2007;
    targets.frame = 5;
    // Two 8-byte records and the frame make 4 + 2 * 8 = 20 bytes. The target -1 travels as
    // FFFFFFFF and must come back signed.
    targets.aiTargets = {NetAiTarget{3, -1}, NetAiTarget{4, 0}};
    rows.push_back({"AiTargets", targets, Bytes().u16(2007).u16(20).u32(5).u32(3).u32(0xFFFFFFFF).u32(4).u32(0).b});
    GameMessage text;
    text.id = 2008;
    std::strcpy(text.text, "Retreat");
    // The text starts right after the id with no padding between them, so the message is 2 + 44 =
    // 46 bytes.
    rows.push_back({"Text", text, Bytes().u16(2008).text("Retreat", 44).b});
    GameMessage target;
    target.id = 3002;
    target.unit = 5;
    target.target = -1;
    rows.push_back({"Target", target, Bytes().u16(3002).zeros(2).u32(5).u32(0xFFFFFFFF).b});
    GameMessage echo;
    echo.id = 9999;
    echo.player = 8;
    echo.time = 123456;
    rows.push_back({"Echo", echo, Bytes().u16(9999).zeros(2).u32(8).u32(123456).b});
    return rows;
}

TEST(GameProtocol, GoldenBytesBothWaysForEveryMessage) {
    for (const Golden& row : GoldenMessages()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EncodeGameMessage(row.message), row.bytes);
        // Starts at a reason for refusal, so the None expected below must have been written by the
        // decoder.
        Refusal why = Refusal::WrongSize;
        const auto decoded = DecodeGameMessage(row.bytes.data(), row.bytes.size(), &why);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(why, Refusal::None);
        // Encoding the decoded message again compares all sent fields at once. It relies on the
        // encoder having been checked against the golden bytes just above.
        EXPECT_EQ(EncodeGameMessage(*decoded), row.bytes) << "decoding keeps every field";
        // A size of 0 is taken as no fixed size, and such a row skips the check.
        if (const size_t fixed = FixedSizeOf(row.message.id)) { EXPECT_EQ(row.bytes.size(), fixed); }
    }
}

TEST(GameProtocol, AxisPacking) {
    struct Row {
        float value;
        uint8_t byte;
    } rows[] = {{-1.0f, 0}, {0.0f, 100}, {1.0f, 200}, {0.5f, 150}, {-0.005f, 99}, {3.0f, 200}, {-7.0f, 0},
                {std::numeric_limits<float>::quiet_NaN(), 0}};
    // The byte is (value + 1) * 100 with the fraction dropped, so 0.5 gives 150 and -0.005 gives
    // 99.5, sent as 99. Values outside -1 to 1 are held to the ends. A value that is no number
    // needs its own row because it fails ordinary range comparisons.
    for (const Row& row : rows) EXPECT_EQ(PackAxis(row.value), row.byte) << row.value;
    EXPECT_FLOAT_EQ(UnpackAxis(150), 0.5f);
    EXPECT_FLOAT_EQ(UnpackAxis(0), -1.0f);
    EXPECT_FLOAT_EQ(UnpackAxis(255), 1.0f) << "bytes past 200 read as the largest value";
}

TEST(GameProtocol, InputRecordPacksAxesInTheirOrderAndActionBits) {
    ActionState state{};
    state.mouseY = 1.0f;    // byte 3
    state.strafe = -1.0f;   // byte 2
    state.mouseX = 0.5f;    // byte 1
    state.forward = 0.0f;   // byte 0
    state.wheel = 0.7f;     // not sent
    state.actions[0] = 1;
    state.actions[11] = 1;
    const NetInput input = PackInput(state, 1, 3);
    // From the highest byte down: mouseY 1.0 is 200 (C8), strafe -1.0 is 0 (00), mouseX 0.5 is 150
    // (96) and forward 0.0 is 100 (64). Four different values show a swapped pair at once.
    EXPECT_EQ(input.axes, 0xC8009664u);
    // Action i is bit i: 1 << 0 and 1 << 11 add up to 0x801.
    EXPECT_EQ(input.bits, 0x801u);
    ActionState back{};
    // Filling the target with FF makes its floats not-a-number and its actions nonzero, so a field
    // that UnpackInput failed to write would show in the checks below.
    std::memset(&back, 0xFF, sizeof back);
    UnpackInput(input, back);
    EXPECT_FLOAT_EQ(back.mouseY, 1.0f);
    EXPECT_FLOAT_EQ(back.strafe, -1.0f);
    EXPECT_FLOAT_EQ(back.mouseX, 0.5f);
    EXPECT_FLOAT_EQ(back.forward, 0.0f);
    EXPECT_EQ(back.wheel, 0.0f);
    for (int i = 0; i < kActionCount; ++i) EXPECT_EQ(back.actions[i], (i == 0 || i == 11) ? 1 : 0) << i;
}

TEST(GameProtocol, PayloadWriterAndReaderStayInsideTheirBounds) {
    uint8_t area[8] = {};
    PacketBuffer buffer;
    // The buffer is told of 6 bytes while the array has 8. The spare bytes let the test see a
    // write past the capacity without leaving the array.
    buffer.Init(area, 6);
    EXPECT_TRUE(buffer.WriteU32(0x01020304));
    EXPECT_FALSE(buffer.WriteU32(5)) << "four more bytes do not fit in six";
    // A refused write leaves the length where it was, which is why the two-byte write that follows
    // still fits: 4 + 2 = 6.
    EXPECT_EQ(buffer.GetLength(), 4);
    EXPECT_TRUE(buffer.WriteU16(0x0605));
    EXPECT_FALSE(buffer.WriteU8(7));
    EXPECT_EQ(area[6], 0);

    PacketBuffer reader;
    reader.Init(area, 6);
    // Reading stops at the length set here, not at the capacity: of the six bytes written above,
    // the last one is out of reach.
    reader.SetLength(5);
    uint32_t word = 0;
    EXPECT_TRUE(reader.ReadU32(word));
    EXPECT_EQ(word, 0x01020304u);
    EXPECT_FALSE(reader.ReadU16(*reinterpret_cast<uint16_t*>(&word))) << "one byte left";
    uint8_t rest[4] = {};
    // The failed two-byte read consumed nothing, so the fifth byte is still there. ReadBytes hands
    // over what is left and returns the count, unlike the fixed-size reads, which take all or
    // nothing.
    EXPECT_EQ(reader.ReadBytes(rest, 4), 1);
    EXPECT_EQ(reader.ReadBytes(rest, 4), 0);

    GameMessage many;
    many.id = 2001;
    // Forty records would need 1280 bytes, but a payload holds 1024, which is 32 records. The
    // encoder drops the rest without an error, so a sender with more units has to split them
    // itself.
    for (uint8_t i = 0; i < 40; ++i) many.states.push_back(State(i));
    const std::vector<uint8_t> bytes = EncodeGameMessage(many);
    EXPECT_EQ(bytes.size(), 4u + 32 * 32) << "only the records that fit are sent";
    EXPECT_EQ(DecodeGameMessage(bytes.data(), bytes.size())->states.size(), 32u);
}

// A whole variable message appended to a payload: its id, length and payload, or nothing at all.
TEST(GameProtocol, WriteMessageAppendsAWholeMessageOrNothing) {
    GameMessage input;
    input.id = 3000;
    input.input = NetInput{1, 2, 0x64646464, 0x3};
    const std::vector<uint8_t> inputBytes = EncodeGameMessage(input);  // 4 + 16
    GameMessage none;
    none.id = 2001;
    const std::vector<uint8_t> emptyBytes = EncodeGameMessage(none);  // the header alone
    std::vector<uint8_t> lying = inputBytes;
    // Byte 2 is the low byte of the length. The message now claims 4 + 17 = 21 bytes while holding
    // 20, so WriteMessage must compare the claim with the size it was given.
    lying[2] = 17;  // one payload byte more than the message holds
    std::vector<uint8_t> inBuffer = inputBytes;
    inBuffer.resize(1028, 0xAA);  // a whole message buffer: only its length's payload bytes go
    const struct {
        const char* what;
        int32_t capacity, before;  // bytes written before
        std::vector<uint8_t> message;
        bool written;
    } cases[] = {
        {"into a message's payload area", 1024, 0, inputBytes, true},
        {"exactly filling the capacity", 20, 0, inputBytes, true},
        {"one byte over the capacity", 19, 0, inputBytes, false},
        {"after other bytes, exactly filling", 24, 4, inputBytes, true},
        {"after other bytes, one over", 23, 4, inputBytes, false},
        {"a message without payload", 4, 0, emptyBytes, true},
        {"a length past the message's bytes", 1024, 0, lying, false},
        {"shorter than a header", 1024, 0, {0xB8, 0x0B, 0x00}, false},
        {"from a message buffer longer than its length", 1024, 0, inBuffer, true},
        {"from a message buffer, exactly filling", 20, 0, inBuffer, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The area is larger than most of the capacities tested and filled with EE, so a byte
        // written where none belongs is visible.
        std::vector<uint8_t> area(1024, 0xEE);
        PacketBuffer buffer;
        buffer.Init(area.data(), c.capacity);
        for (int32_t i = 0; i < c.before; ++i) ASSERT_TRUE(buffer.WriteU8(uint8_t(i)));
        EXPECT_EQ(buffer.WriteMessage(c.message), c.written);
        // The expected size comes from the message's own little-endian length, not from the
        // vector's size: the 1028-byte buffer still counts as 4 + 16 = 20. Messages under four
        // bytes have no length to read.
        const int32_t whole = c.message.size() < 4 ? 0 : 4 + (c.message[2] | c.message[3] << 8);
        EXPECT_EQ(buffer.GetLength(), c.before + (c.written ? whole : 0));
        if (!c.written) {
            EXPECT_EQ(area[size_t(c.before)], 0xEE) << "nothing written";
            continue;
        }
        EXPECT_EQ(area[size_t(c.before + whole)], 0xEE) << "nothing past the payload";
        const auto start = area.begin() + c.before;
        const std::vector<uint8_t> written(start, start + whole);
        EXPECT_EQ(written, std::vector<uint8_t>(c.message.begin(), c.message.begin() + whole));
        const auto decoded = DecodeGameMessage(written.data(), written.size());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(EncodeGameMessage(*decoded), written);
    }
}

struct Bad {
    const char* name;
    std::vector<uint8_t> bytes;
    Refusal why;
};

std::vector<Bad> MalformedMessages() {
    std::vector<Bad> rows;
    // The encoder does not check ranges, so it can build these rows, out-of-range values included.
    const auto join = [](int32_t squad, int32_t slot) { return EncodeGameMessage(MakeMessage(1001, 0, squad, slot)); };
    rows.push_back({"Empty", {}, Refusal::TooShort});
    rows.push_back({"OneByte", {0xE9}, Refusal::TooShort});
    // The sixteen bytes match the size of a join, which leaves the id as the thing to refuse.
    rows.push_back({"UnknownId", Bytes().u16(1012).zeros(14).b, Refusal::UnknownId});
    rows.push_back({"EngineTypeAsGameMessage", Bytes().u32(1).zeros(4).b, Refusal::UnknownId});
    std::vector<uint8_t> shortJoin = join(0, 0);
    shortJoin.pop_back();
    rows.push_back({"JoinOneByteShort", shortJoin, Refusal::WrongSize});
    // The allowed range belongs to the message: a join refuses squad 2, while the golden order and
    // waypoint rows carry squads 2 and 3.
    rows.push_back({"SquadOutOfRange", join(2, 0), Refusal::OutOfRange});
    rows.push_back({"NegativeSquad", join(-1, 0), Refusal::OutOfRange});
    rows.push_back({"SlotOutOfRange", join(0, 4), Refusal::OutOfRange});
    rows.push_back({"LeaveSlotOutOfRange", EncodeGameMessage(MakeMessage(1002, 0, 0, 1000)), Refusal::OutOfRange});
    rows.push_back({"InputLengthLies", Bytes().u16(3000).u16(16).zeros(8).b, Refusal::WrongPayload});
    // Here header and data agree on 32 bytes, but an input message holds exactly one 16-byte
    // record.
    rows.push_back({"InputTwoRecords", Bytes().u16(3000).u16(32).zeros(32).b, Refusal::WrongPayload});
    rows.push_back({"InputSlotOutOfRange", Bytes().u16(3000).u16(16).zeros(4).u8(0).u8(9).zeros(10).b, Refusal::OutOfRange});
    rows.push_back({"StatesNotWholeRecords", Bytes().u16(2001).u16(33).zeros(33).b, Refusal::WrongPayload});
    rows.push_back({"StatesOverTheLimit", Bytes().u16(2001).u16(33 * 32).zeros(33 * 32).b, Refusal::WrongPayload});
    rows.push_back({"PayloadOverTheLimit", Bytes().u16(2006).u16(1028).zeros(1028).b, Refusal::WrongPayload});
    // Two bytes cannot hold the 4-byte frame that comes before the records.
    rows.push_back({"AiInputsWithoutFrame", Bytes().u16(2006).u16(2).zeros(2).b, Refusal::WrongPayload});
    GameMessage nan;
    nan.id = 3001;
    nan.states = {State(1)};
    nan.states[0].Y = std::numeric_limits<float>::infinity();
    rows.push_back({"StateNotFinite", EncodeGameMessage(nan), Refusal::OutOfRange});
    GameMessage slot = nan;
    // Y is made finite again, leaving the weapon slot as the one bad field. Both faults give
    // OutOfRange, so an infinite Y would hide a missing slot check.
    slot.states[0].Y = 0;
    slot.states[0].WeaponSlot = 11;
    rows.push_back({"StateWeaponSlotOutOfRange", EncodeGameMessage(slot), Refusal::OutOfRange});
    // A target of -1 is accepted, as the golden row shows, so -2 is the first value refused. The
    // unit has no such exception: the last row refuses it at -1.
    rows.push_back({"TargetBelowNone", Bytes().u16(3002).zeros(2).u32(1).u32(static_cast<uint32_t>(-2)).b, Refusal::OutOfRange});
    // A route order (squad, slot, then the 108-byte record, code 13) whose last route point's z
    // is no number.
    rows.push_back({"OrderRouteNotFinite",
                    Bytes().u16(1011).zeros(2).u32(0).u32(0).u32(13).zeros(24 + 4 * 16 + 12).f32(std::numeric_limits<float>::quiet_NaN()).b,
                    Refusal::OutOfRange});
    rows.push_back({"TargetOfNoUnit", Bytes().u16(3002).zeros(2).u32(static_cast<uint32_t>(-1)).u32(0).b, Refusal::OutOfRange});
    return rows;
}

TEST(GameProtocol, MalformedMessagesAreRefusedWithTheirReason) {
    for (const Bad& row : MalformedMessages()) {
        // Starts at None so that a decoder returning nothing without giving its reason fails the
        // comparison.
        Refusal why = Refusal::None;
        EXPECT_FALSE(DecodeGameMessage(row.bytes.data(), row.bytes.size(), &why)) << row.name;
        EXPECT_EQ(why, row.why) << row.name;
    }
}

// The lobby shows a status it does not name as unknown, counts any ready byte but 0 as ready and
// does nothing with a squad name: each value is read as it is.
TEST(GameProtocol, LobbyValuesAreReadAsTheyAre) {
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t value;
    };
    const Row statuses[] = {
        {"StatusLobby", Bytes().u16(1005).zeros(2).u32(0).u32(15).b, 15},
        {"StatusOfTheNetworkOptions", Bytes().u16(1005).zeros(2).u32(0).u32(18).b, 18},
        {"Status99", Bytes().u16(1005).zeros(2).u32(0).u32(99).b, 99},
        {"StatusNegative", Bytes().u16(1005).zeros(2).u32(0).u32(static_cast<uint32_t>(-1)).b, -1},
    };
    for (const Row& row : statuses) {
        const auto decoded = DecodeGameMessage(row.bytes.data(), row.bytes.size());
        ASSERT_TRUE(decoded) << row.name;
        EXPECT_EQ(decoded->status, row.value) << row.name;
    }
    const Row readies[] = {
        {"NotReady", Bytes().u16(1006).zeros(2).u32(0).u8(0).zeros(3).b, 0},
        {"Ready", Bytes().u16(1006).zeros(2).u32(0).u8(1).zeros(3).b, 1},
        {"Ready2", Bytes().u16(1006).zeros(2).u32(0).u8(2).zeros(3).b, 2},
        {"Ready255", Bytes().u16(1006).zeros(2).u32(0).u8(255).zeros(3).b, 255},
    };
    for (const Row& row : readies) {
        const auto decoded = DecodeGameMessage(row.bytes.data(), row.bytes.size());
        ASSERT_TRUE(decoded) << row.name;
        // The value 255 has to stay 255, so the byte must be held unsigned; a signed one would
        // read as -1.
        EXPECT_EQ(decoded->ready, row.value) << row.name;
    }
    const Row names[] = {
        {"SquadNameOfHound", Bytes().u16(1003).zeros(2).u32(0).u32(1).text("Hound", 128).b, 1},
        {"SquadNameOfSquad5", Bytes().u16(1003).zeros(2).u32(0).u32(5).text("Hound", 128).b, 5},
        {"SquadNameOfSquadMinus1", Bytes().u16(1003).zeros(2).u32(0).u32(static_cast<uint32_t>(-1)).text("Hound", 128).b, -1},
    };
    for (const Row& row : names) {
        const auto decoded = DecodeGameMessage(row.bytes.data(), row.bytes.size());
        ASSERT_TRUE(decoded) << row.name;
        // Squads 5 and -1 pass here although a join with squad -1 is refused, so code that uses
        // this squad as an index must check it first.
        EXPECT_EQ(decoded->squad, row.value) << row.name;
        EXPECT_STREQ(decoded->name, "Hound") << row.name;
    }
}

TEST(GameProtocol, TextsFromTheNetworkAreTerminatedAndClean) {
    Bytes name = Bytes().u16(1003).zeros(2).u32(1).u32(0);
    // The field is filled to its last byte. The decoder gives up that byte for the terminator, so
    // 127 of the 128 characters remain.
    name.fill('N', 128);  // no terminator
    auto decoded = DecodeGameMessage(name.b.data(), name.b.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::strlen(decoded->name), 127u) << "a 127-character name fits with its terminator";
    const std::vector<uint8_t> text = Bytes().u16(2008).text("go\x1b[0m\x07!", 44).b;
    decoded = DecodeGameMessage(text.data(), text.size());
    ASSERT_TRUE(decoded);
    // The control characters 1B and 07 are dropped, while the printable "[0m" that followed the
    // first one stays: eight characters become six.
    EXPECT_STREQ(decoded->text, "go[0m!");
}

}  // namespace

// What a peer sends is read as far as its layout reaches: a game or session message, or a
// session's application data, with bytes after its layout is taken as the layout alone (one
// byte short is still refused); an order is refused only for a route position its receivers
// read that is not a number; and a session whose data names no playable mode is listed with
// its mission's name but not joined. The lobby rows play an honest lobby over real UDP on
// 127.0.0.1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "LobbyMachine.h"
#include "game/battle/Message.h"
#include "game/menus/ServerSelectScreen.h"
#include "game/net/EngineMessages.h"
#include "game/net/GameProtocol.h"
#include "game/net/HostSettings.h"
#include "game/net/NetClient.h"
#include "game/net/NetServer.h"
#include "game/net/SessionAppData.h"
#include "game/net/YPlayClient.h"
#include "game/net/YPlaySession.h"
#include "platform/encoding/Encoding.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The fill is nonzero so that bytes leaking from the tail into a field would change it; zeros
// could pass for padding or a terminator. Bytes are taken by value, so the caller's exact message
// stays as it was.
Bytes WithTail(Bytes bytes, size_t extra, uint8_t fill = 0xA5) {
    bytes.insert(bytes.end(), extra, fill);
    return bytes;
}

// Needs at least one byte, since pop_back on an empty vector is undefined. The messages passed in
// all have an id or a type.
Bytes Short(Bytes bytes) {
    bytes.pop_back();
    return bytes;
}

// The position is finite and the small fields are ordinary, so the records decode and the length
// stays the one thing under test.
NetUnitState State(uint8_t unit) { return NetUnitState{600, unit, 10.0f, 2.0f, -30.0f, 0x4000, 12, 1, 30}; }

// One honest message of every game id, fields set as their senders set them.
std::vector<GameMessage> OneOfEachMessage() {
    std::vector<GameMessage> messages;
    messages.push_back(MakeMessage(kMsgJoinSquad, 7, 1, 3));
    messages.push_back(MakeMessage(kMsgLeaveSquad, 7, 0, 2));
    // The slot is left out because a squad name message does not carry one.
    GameMessage name = MakeMessage(kMsgSquadName, 9, 1);
    std::strcpy(name.name, "Hound");
    messages.push_back(name);
    GameMessage equipment = MakeMessage(kMsgEquipment, 4);
    equipment.machine = MakeItemKey(0, 1, 2);
    // Eleven keys, differing in their middle number, fill the equipment array, so a shifted or
    // repeated key would change the encoded bytes.
    for (int i = 0; i < 11; ++i) equipment.equipment[i] = MakeItemKey(0, i, 1);
    messages.push_back(equipment);
    GameMessage mode = MakeMessage(kMsgMemberMode, 3);
    mode.status = 15;
    messages.push_back(mode);
    GameMessage ready = MakeMessage(kMsgReady, 3);
    ready.ready = 1;
    messages.push_back(ready);
    for (uint16_t id : {kMsgMissionStart, kMsgReserved1008, kMsgResume, kMsgWithdraw}) messages.push_back(MakeMessage(id));
    GameMessage order = MakeMessage(kMsgOrder, 0, 2, 1);
    CMessage route;
    // Two of the five points are filled in. The decoder looks at all five in a route order, so the
    // points left as constructed must hold finite numbers too, or this honest message would be
    // refused.
    route.Code = kMsgRoute, route.Param = 2;
    route.Route[0] = {1, CVector3(100.0f, 0.0f, 200.0f)};
    route.Route[1] = {1, CVector3(300.0f, 0.0f, 50.0f)};
    // The order travels as the raw bytes of CMessage, so its memory layout is part of the wire
    // format; changing a member there changes what peers receive.
    std::memcpy(order.order, &route, sizeof route);
    messages.push_back(order);
    GameMessage input = MakeMessage(kMsgInput);
    input.input = NetInput{1, 2, 0x64C80064, 0x801};
    messages.push_back(input);
    // Input and relayed input share one payload layout and differ in their id.
    GameMessage relayed = input;
    relayed.id = kMsgRelayedInput;
    messages.push_back(relayed);
    GameMessage states = MakeMessage(kMsgUnitStates);
    states.states = {State(4), State(9)};
    messages.push_back(states);
    GameMessage own = MakeMessage(kMsgUnitState);
    own.states = {State(12)};
    messages.push_back(own);
    GameMessage durability = MakeMessage(kMsgDurability);
    durability.unit = 200, durability.durability = 0xBEEF;
    messages.push_back(durability);
    messages.push_back(MakeMessage(kMsgWaypointReached, 0, 3, 2));
    GameMessage ai = MakeMessage(kMsgAiInputs);
    ai.frame = 600;
    ai.aiInputs = {NetAiInput{1, 3, 0x01020304, 0x1FFFF}};
    messages.push_back(ai);
    GameMessage targets = MakeMessage(kMsgAiTargets);
    targets.frame = 5;
    // The first record's -1 is sent as FFFFFFFF, while the second one's 0 is an ordinary target
    // number.
    targets.aiTargets = {NetAiTarget{3, -1}, NetAiTarget{4, 0}};
    messages.push_back(targets);
    GameMessage text = MakeMessage(kMsgText);
    std::strcpy(text.text, "Retreat");
    messages.push_back(text);
    GameMessage target = MakeMessage(kMsgTarget);
    target.unit = 5, target.target = -1;
    messages.push_back(target);
    GameMessage echo = MakeMessage(kMsgEcho, 8);
    echo.time = 123456;
    messages.push_back(echo);
    return messages;
}

TEST(MessageLayouts, AGameMessageWithBytesAfterItsLayoutIsReadAsItsLayout) {
    for (const GameMessage& message : OneOfEachMessage()) {
        SCOPED_TRACE(message.id);
        const Bytes exact = EncodeGameMessage(message);
        // Makes sure the exact message is accepted first; otherwise a refusal further down could
        // come from a bad field and not from the length.
        ASSERT_TRUE(DecodeGameMessage(exact.data(), exact.size()));
        // One and three bytes are less than a 32-bit field, while 200 is longer than many of the
        // messages themselves, enough to hold whole extra records.
        for (size_t extra : {size_t(1), size_t(3), size_t(200)}) {
            const Bytes longer = WithTail(exact, extra);
            // Starts at a refusal so that the None expected below has to come from the decoder.
            Refusal why = Refusal::WrongSize;
            const auto decoded = DecodeGameMessage(longer.data(), longer.size(), &why);
            ASSERT_TRUE(decoded) << extra << " bytes after the layout";
            EXPECT_EQ(why, Refusal::None);
            // For a variable message this also shows that the record count comes from the header's
            // length. Were it taken from the datagram's size, 200 extra bytes would add six
            // 32-byte unit states.
            EXPECT_EQ(EncodeGameMessage(*decoded), exact) << "the fields are the layout's, nothing after it";
        }
        // One byte short of the layout is still refused: the last field is not all there.
        const Bytes shorter = Short(exact);
        Refusal why = Refusal::None;
        EXPECT_FALSE(DecodeGameMessage(shorter.data(), shorter.size(), &why));
        // The reason depends on the kind of message: an id alone cut to one byte is too short, a
        // fixed layout has the wrong size, and a variable one no longer holds the payload its
        // header claims.
        EXPECT_TRUE(why == Refusal::WrongSize || why == Refusal::WrongPayload || why == Refusal::TooShort);
        // A variable message whose header claims one byte more than the datagram holds is refused.
        if (IsVariable(message.id)) {
            Bytes lying = exact;
            // The length is little-endian in bytes 2 and 3. Two unit states give 64, which becomes
            // 65 while 64 payload bytes follow. Both bytes are written back so that a carry into
            // the high one is kept.
            const uint16_t length = uint16_t(exact[2] | exact[3] << 8) + 1;
            lying[2] = uint8_t(length), lying[3] = uint8_t(length >> 8);
            EXPECT_FALSE(DecodeGameMessage(lying.data(), lying.size(), &why));
            EXPECT_EQ(why, Refusal::WrongPayload);
        }
    }
}

TEST(MessageLayouts, ASessionMessageWithBytesAfterItsLayoutIsReadAsItsLayout) {
    // One character less than the field, which leaves room for the terminator.
    const std::string longest(kChatTextSize - 1, 'w');
    const struct {
        const char* name;
        Bytes exact;
        std::string fields;  // what the decoder takes out, written the same for each length
    } rows[] = {
        {"a player created", EncodeCreatePlayerMsg(41, "Able"), "41 Able"},
        {"a player gone", EncodeDestroyPlayerMsg(41), "41"},
        {"the own id", EncodePlayerIdMsg(41), "41"},
        {"a chat request", EncodeChatRequestMsg(2, 1, "over here"), "2 1 over here"},
        {"the longest chat request", EncodeChatRequestMsg(0, 0, longest.c_str()), "0 0 " + longest},
        {"a chat line", EncodeChatMsg(41, "over here"), "41 over here"},
    };
    // Turns each kind of message into one line of text, so a single table can compare them. A
    // failed decode gives "refused", which differs from the answer for an unknown type.
    const auto read = [](const Bytes& b) -> std::string {
        // A type that cannot be read counts as 0 and falls to the default case. The shortened rows
        // must still have their type intact, because they are expected to reach their decoder and
        // be refused there.
        switch (EngineTypeOf(b.data(), b.size()).value_or(0)) {
        case kCreatePlayerMsg:
            if (const auto m = DecodeCreatePlayerMsg(b.data(), b.size())) return std::to_string(m->id) + " " + m->name;
            return "refused";
        case kDestroyPlayerMsg:
        case kPlayerIdMsg: {
            const int32_t type = EngineTypeOf(b.data(), b.size()).value_or(0);
            // One decoder serves both messages that carry just an id, so it is told which type to
            // expect.
            if (const auto id = DecodeIdMsg(type, b.data(), b.size())) return std::to_string(*id);
            return "refused";
        }
        case kChatRequestMsg:
            if (const auto m = DecodeChatRequestMsg(b.data(), b.size()))
                return std::to_string(m->mode) + " " + std::to_string(m->group) + " " + m->text;
            return "refused";
        case kChatMsg:
            if (const auto m = DecodeChatMsg(b.data(), b.size())) return std::to_string(m->sender) + " " + m->text;
            return "refused";
        default:
            return "not a session message";
        }
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(read(row.exact), row.fields);
        EXPECT_EQ(read(WithTail(row.exact, 1)), row.fields);
        // The fill is a printable letter on purpose: if the text ran on past its field, the z's
        // would appear at its end.
        EXPECT_EQ(read(WithTail(row.exact, 64, 'z')), row.fields) << "text after the field is not the text";
        EXPECT_EQ(read(Short(row.exact)), "refused");
    }
}

// An order (squad 0, slot 1) carrying `code` with `param` and a value at one route point's axis.
Bytes Order(int32_t code, int32_t param, size_t point, size_t axis, float value) {
    // Addressed to squad 0, slot 1, which are valid, so a refusal has to come from the order
    // record itself.
    GameMessage message = MakeMessage(kMsgOrder, 0, 0, 1);
    CMessage order;
    order.Code = code, order.Destination = 0x2, order.Param = param;
    // All five points start out finite, so the single value written below is the only one that can
    // cause a refusal.
    for (RoutePoint& p : order.Route) p = {1, CVector3(40.0f, 0.0f, 60.0f)};
    // Axis 0 is x, 1 is y and 2 is z, counted on from x. This needs the three coordinates to lie
    // next to each other as floats, and a point from 0 to 4.
    float* at = &order.Route[point].Position.x + axis;
    *at = value;
    std::memcpy(message.order, &order, sizeof order);
    return EncodeGameMessage(message);
}

TEST(MessageLayouts, AnOrderIsRefusedOnlyForARoutePositionItsReceiversRead) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        Bytes bytes;
        bool taken;
    } rows[] = {
        // Orders that read no position: what their points hold is never looked at.
        {"a formation order with no number at point 0", Order(kMsgFormation, 1, 0, 0, kNaN), true},
        {"a stop order with an infinite point 4", Order(kMsgStop, 0, 4, 2, kInf), true},
        {"an attack order with no number at point 0", Order(kMsgAttack, 3, 0, 1, kNaN), true},
        {"a radio message with no number at point 2", Order(kMsgRadio, 5, 2, 0, -kInf), true},
        // A probe order reads its first point only.
        {"a probe order with no number at point 1", Order(kMsgProbe, 0, 1, 0, kNaN), true},
        {"a probe order with no number at point 0", Order(kMsgProbe, 0, 0, 2, kNaN), false},
        // A route order: the player's controller takes all five points, whatever it counts.
        {"a one-point route with no number at point 4", Order(kMsgRoute, 1, 4, 0, kNaN), false},
        {"a five-point route with an infinite point 0", Order(kMsgRoute, 5, 0, 2, kInf), false},
        {"a route with the largest finite points", Order(kMsgRoute, 5, 4, 0, std::numeric_limits<float>::max()), true},
        {"a route with its points far below the ground", Order(kMsgRoute, 2, 1, 1, -1.0e30f), true},
    };
    // The table separates two rules: which points count depends on the order's code, and a point
    // that counts must be finite but may have any size. The largest float and a height of -1.0e30
    // are both accepted.
    for (const auto& row : rows) {
        Refusal why = Refusal::None;
        const auto decoded = DecodeGameMessage(row.bytes.data(), row.bytes.size(), &why);
        EXPECT_EQ(decoded.has_value(), row.taken) << row.name;
        if (!row.taken) {
            EXPECT_EQ(why, Refusal::OutOfRange) << row.name;
        }
        if (decoded) {
            // Compares bytes, not floats, because a value that is no number is unequal even to
            // itself. In the accepted rows it must survive decoding and encoding unchanged.
            EXPECT_EQ(EncodeGameMessage(*decoded), row.bytes) << row.name << ": passed on as it came";
        }
    }
}

Bytes AppData(int32_t mode, int32_t mission, size_t size) {
    SessionAppData data;
    data.mission = mission;
    std::strcpy(data.missionName, "\x91\xce\x90\xed\x30\x31");  // 対戦01 in CP932
    data.mode = mode;
    data.value = 0;
    // A nonzero option near the end of the record lets the test notice fields read from a wrong
    // offset.
    data.option = 1;
    Bytes bytes = EncodeSessionAppData(data);
    // The record is 272 bytes. A smaller size cuts its end off and a larger one appends A5, so 271
    // loses the last byte and 273 gains one after the record.
    bytes.resize(size, 0xA5);
    return bytes;
}

TEST(MessageLayouts, SessionDataIsReadByItsFirst272BytesAndJoinedOnlyWhenPlayable) {
    const struct {
        const char* name;
        Bytes bytes;
        bool read;
        bool playable;
        const char* listedMode;
        const char* listedMission;
    } rows[] = {
        {"versus, 272 bytes", AppData(2, 0, 272), true, true, "対戦", "対戦01"},
        {"co-operative, one byte more", AppData(1, 3, 273), true, true, "協力", "対戦01"},
        {"versus, as much as a session carries", AppData(2, 1, 1024), true, true, "対戦", "対戦01"},
        {"one byte short", AppData(2, 0, 271), false, false, "対戦", ""},
        {"empty", {}, false, false, "対戦", ""},
        {"mode 3", AppData(3, 0, 272), true, false, "対戦", "対戦01"},
        {"mode 0", AppData(0, 0, 272), true, false, "対戦", "対戦01"},
        {"a negative mission", AppData(2, -1, 272), true, false, "対戦", "対戦01"},
    };
    // Reading and playing are separate questions: mode 3, mode 0 and mission -1 decode but are not
    // playable. In the list, a mode other than 1 shows the versus text, as does data that cannot
    // be read, which has no mission name either.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto data = DecodeSessionAppData(row.bytes.data(), row.bytes.size());
        // An assertion, so that a wrong answer ends the test before the list is compared.
        ASSERT_EQ(data.has_value(), row.read);
        if (data) {
            EXPECT_EQ(IsPlayable(*data), row.playable);
            EXPECT_EQ(data->option, 1) << "the fields are read from the record's own offsets";
        }
        HostListEntry entry{};
        std::strcpy(entry.name, "Glen Room");
        entry.currentPlayers = 1, entry.maxPlayers = 2;
        // The entry carries the raw bytes and not the decoded record, so RowTexts has to cope with
        // short and empty data by itself.
        entry.appData = row.bytes;
        const std::vector<std::string> texts = CServerSelectScreen::RowTexts(entry);
        ASSERT_EQ(texts.size(), 5u);
        // The list's texts are in CP932 while the table's literals are compared as UTF-8, hence
        // the conversion. Columns 3 and 4 are the mode and the mission's name.
        EXPECT_EQ(platform::Cp932ToUtf8(texts[3]), row.listedMode);
        EXPECT_EQ(platform::Cp932ToUtf8(texts[4]), row.listedMission);
    }
}

// A lobby on 127.0.0.1 whose host plays (Boss); its application data is given as bytes.
bool Host(LobbyMachine& host, const Bytes& appData) {
    HostSettings settings;
    // Port 0 lets the system pick a free one, so tests do not collide. Clients have to ask
    // HostPort for the number actually in use.
    settings.port = 0;
    std::strcpy(settings.sessionName, "Glen Room");
    std::strcpy(settings.hostName, "Boss");
    settings.maxPlayers = 2;
    // A pointer into the caller's vector, which stays alive through the HostSession call below.
    settings.appData = appData.data();
    settings.appDataSize = static_cast<uint32_t>(appData.size());
    return host.net.HostSession(&settings);
}

TEST(MessageLayouts, ASessionWithLongerDataIsJoinedAndOneWithNoPlayableModeIsNot) {
    const struct {
        const char* name;
        Bytes appData;
        bool joined;
    } rows[] = {
        {"co-operative data with 28 bytes after the record", AppData(1, 3, 300), true},
        {"versus data of the record's size", AppData(2, 0, 272), true},
        {"data one byte short", AppData(2, 0, 271), false},
        {"data naming mode 3", AppData(3, 0, 272), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LobbyMachine host(kNetRoleHostAndPlayer), able(kNetRoleClient);
        ASSERT_TRUE(Host(host, row.appData));
        // The host opens its session whatever the data says, as asserted above; it is the joining
        // side's result that differs. Data one byte short or naming mode 3 ends in a failed join.
        EXPECT_EQ(JoinLobby(able, HostPort(host), "Able"), row.joined);
        if (row.joined) {
            // Mode starts at offset 260 of the record and mission at 0. Comparing one byte is
            // enough because both are little-endian and the joined rows use values below 256.
            EXPECT_EQ(able.menus.settings.mode, row.appData[260]) << "the settings come from the record";
            EXPECT_EQ(able.menus.settings.mission, row.appData[0]);
            // The host learns of the new player over UDP, so its room is awaited and not checked
            // right away. The two members are the playing host and Able.
            EXPECT_TRUE(PumpUntil({&host, &able}, [&] { return host.menus.Room().size() == 2; }));
        }
    }
}

TEST(MessageLayouts, AnHonestPlayersLobbyMessagesWithBytesAfterTheirLayoutsReachEveryMachine) {
    LobbyMachine host(kNetRoleHostAndPlayer), able(kNetRoleClient);
    ASSERT_TRUE(Host(host, AppData(2, 0, 272)));
    ASSERT_TRUE(JoinLobby(able, HostPort(host), "Able"));
    const std::vector<LobbyMachine*> both{&host, &able};
    // Both machines must know both players before the first message goes out; the slot texts
    // compared below name Able on each of them.
    ASSERT_TRUE(PumpUntil(both, [&] { return host.menus.Room().size() == 2 && able.menus.Room().size() == 2; }));
    // Sending through the engine client puts the prepared bytes on the wire as they are. A send
    // that encoded a GameMessage could not carry a tail or a missing byte.
    CYPlayClient* engine = able.net.GetClient()->GetEngineClient();
    CNetServer* server = host.net.GetServer();
    const uint32_t ableId = able.OwnId();
    // Every machine shows these slots and the host has counted that many refusals of Able's.
    const auto settles = [&](const std::string& slots, int32_t refused) {
        // All three conditions sit in one wait because the messages arrive over UDP at different
        // times. The refusal count matters for the short leave: the slots look the same before and
        // after it, so the count is what proves that it arrived.
        return PumpUntil(both, [&] {
            return host.menus.Slots() == slots && able.menus.Slots() == slots && server->GetRefusedCount(ableId) == refused;
        });
    };

    // The player field keeps its default here, and the join and leave rows pass 0 for it, yet the
    // slot shown is Able's.
    GameMessage ready = MakeMessage(kMsgReady);
    ready.ready = 1;
    const struct {
        const char* name;
        Bytes bytes;
        const char* slots;  // what every machine then shows
        int32_t refused;    // refusals counted against Able so far
    } rows[] = {
        {"a join with a byte after it", WithTail(EncodeGameMessage(MakeMessage(kMsgJoinSquad, 0, 1, 2)), 1),
         "-, -, -, - | -, -, Able, -", 0},
        {"a ready flag with four bytes after it", WithTail(EncodeGameMessage(ready), 4), "-, -, -, - | -, -, Able r, -", 0},
        {"a leave one byte short", Short(EncodeGameMessage(MakeMessage(kMsgLeaveSquad, 0, 1, 2))),
         "-, -, -, - | -, -, Able r, -", 1},
        {"a leave with a byte after it", WithTail(EncodeGameMessage(MakeMessage(kMsgLeaveSquad, 0, 1, 2)), 1),
         "-, -, -, - | -, -, -, -", 1},
    };
    // The rows build on each other in one lobby and must keep their order: join squad 1 slot 2,
    // become ready (the r), fail to leave, then leave. The refusals add up, so the 1 from the
    // short leave is still expected in the last row.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(engine->Send(row.bytes.data(), row.bytes.size()));
        EXPECT_TRUE(settles(row.slots, row.refused))
            << host.menus.Slots() << " / " << able.menus.Slots() << ", refused " << server->GetRefusedCount(ableId);
    }

    // A chat line whose request carries a byte after its layout reaches both logs.
    const Bytes chat = WithTail(EncodeChatRequestMsg(0, 0, "over here"), 1);
    ASSERT_TRUE(engine->Send(chat.data(), chat.size()));
    const auto heard = [](const LobbyMachine& m) {
        // The log is tested for emptiness before its last line is read, since the wait may ask
        // before anything has arrived.
        const auto& log = m.menus.roster.GetChatLog();
        return !log.empty() && std::string(log.back().text) == "over here";
    };
    EXPECT_TRUE(PumpUntil(both, [&] { return heard(host) && heard(able); }));
    // Still the one refusal from the short leave, so the chat request with its extra byte was not
    // counted as another.
    EXPECT_EQ(server->GetRefusedCount(ableId), 1);
}

}  // namespace

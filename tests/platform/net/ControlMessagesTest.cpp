// The session layer's own packets: exact bytes both ways, and refusal of anything malformed.
#include "platform/net/ControlMessages.h"
#include "platform/net/PasswordProof.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform::net;

// Fills the sixteen bytes with consecutive values from first, so MakeGuid(0x10) holds 0x10 to
// 0x1F. Different arguments differ at every byte, and a swapped or shifted GUID shows up in a byte
// comparison.
Guid MakeGuid(uint8_t first) {
    Guid guid;
    for (uint8_t i = 0; i < 16; ++i) guid.bytes[i] = static_cast<uint8_t>(first + i);
    return guid;
}

// The eight bytes that open every packet: four magic bytes, the version in byte 4 and the type in
// byte 6. They are written as literals rather than taken from the encoders, so a changed magic or
// version fails the golden comparison. Only the type's low byte is filled in, which is enough for
// types below 256.
std::vector<uint8_t> Header(uint16_t type) { return {0x47, 0x4D, 0x4E, 0x54, 0x04, 0x00, static_cast<uint8_t>(type), 0x00}; }

// Copies the GUID byte by byte in storage order, so the expected packets hold it without any
// swapping of its parts.
void Append(std::vector<uint8_t>& bytes, const Guid& guid) { bytes.insert(bytes.end(), guid.bytes, guid.bytes + 16); }

// Builds each packet by hand and compares it with the encoder's output, then feeds the hand-built
// bytes to the decoders. An encoder and decoder that share the same mistake therefore cannot pass
// by agreeing with each other.
TEST(ControlMessages, GoldenBytesOfEveryPacket) {
    const Guid app = MakeGuid(0x10), instance = MakeGuid(0x40);

    std::vector<uint8_t> request = Header(1);
    Append(request, app);
    // The nonce 0x12345678 goes lowest byte first, at offset 8 + 16 = 24. The 28 bytes so far are
    // then padded with zeros to the fixed request size.
    request.insert(request.end(), {0x78, 0x56, 0x34, 0x12});
    request.resize(kSearchRequestSize, 0);
    EXPECT_EQ(EncodeSearchRequest({app, 0x12345678}), request);

    std::vector<uint8_t> hello = Header(3);
    Append(hello, app);
    Append(hello, instance);
    // The literal is split after \x01 so that the escape stands apart from the text that follows
    // it. The name starts at offset 8 + 16 + 16 = 40, and zeros fill the rest of the fixed-size
    // packet.
    const std::string name = "Fox\x01One";  // the control byte is dropped
    hello.insert(hello.end(), {'F', 'o', 'x', 'O', 'n', 'e'});
    hello.resize(kHelloSize, 0);
    EXPECT_EQ(EncodeHello({app, instance, name}), hello);

    std::vector<uint8_t> welcome = Header(4);
    // Two 32-bit little-endian ids: the player's, 7, then the host's, where 0x102 becomes 2, 1, 0,
    // 0. Using two nonzero bytes in the second id makes a wrong byte order visible.
    welcome.insert(welcome.end(), {7, 0, 0, 0, 2, 1, 0, 0});
    EXPECT_EQ(EncodeWelcome({7, 0x102}), welcome);

    std::vector<uint8_t> refusal = Header(5);
    refusal.insert(refusal.end(), {static_cast<uint8_t>(JoinResult::Full), 0, 0, 0});
    EXPECT_EQ(EncodeRefusal(JoinResult::Full), refusal);

    Challenge challengeBytes;
    // Each byte differs from its neighbours, so a reversed or shifted challenge would not compare
    // equal.
    for (size_t i = 0; i < challengeBytes.size(); ++i) challengeBytes[i] = static_cast<uint8_t>(0xC0 + i);
    std::vector<uint8_t> challenge = Header(6);
    challenge.insert(challenge.end(), challengeBytes.begin(), challengeBytes.end());
    EXPECT_EQ(EncodeChallenge(challengeBytes), challenge);

    SearchAnswer answer;
    answer.application = app;
    answer.instance = instance;
    answer.nonce = 9;
    answer.maxPlayers = 2;
    answer.currentPlayers = 1;
    answer.hasPassword = true;
    answer.name = "Server";
    answer.appData = {0xAA, 0xBB};
    std::vector<uint8_t> bytes = Header(2);
    Append(bytes, app);
    Append(bytes, instance);
    // Nonce, most players and current players take four bytes each from offset 40, and the
    // password flag takes one byte at offset 52.
    bytes.insert(bytes.end(), {9, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1});
    // The name begins at 8 + 16 + 16 + 13 = 53 and owns 64 bytes whatever its length, zeros after
    // the text. Then come a 16-bit length at offset 117 and the application data at 119, so this
    // answer is 121 bytes long.
    const size_t nameAt = bytes.size();
    bytes.resize(nameAt + 64, 0);
    std::copy(answer.name.begin(), answer.name.end(), bytes.begin() + static_cast<ptrdiff_t>(nameAt));
    bytes.insert(bytes.end(), {2, 0, 0xAA, 0xBB});
    EXPECT_EQ(EncodeSearchAnswer(answer), bytes);
    EXPECT_LE(bytes.size(), kSearchRequestSize) << "an answer is never larger than its request";

    const auto decoded = DecodeSearchAnswer(bytes.data(), bytes.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->instance, instance);
    EXPECT_EQ(decoded->name, "Server");
    EXPECT_EQ(decoded->currentPlayers, 1);
    EXPECT_TRUE(decoded->hasPassword);
    EXPECT_EQ(decoded->appData, answer.appData);
    EXPECT_EQ(DecodeHello(hello.data(), hello.size())->name, "FoxOne");
    EXPECT_EQ(DecodeWelcome(welcome.data(), welcome.size())->host, 0x102u);
    EXPECT_EQ(DecodeRefusal(refusal.data(), refusal.size()), JoinResult::Full);
    EXPECT_EQ(DecodeChallenge(challenge.data(), challenge.size()), challengeBytes);
    EXPECT_EQ(DecodeSearchRequest(request.data(), request.size())->nonce, 0x12345678u);
}

// Both variable parts are given more than they may hold, and both are cut by the encoder rather
// than refused. With 119 bytes before the application data, raising kAppDataLimit above
// kSearchRequestSize - 119 breaks the size rule checked here.
TEST(ControlMessages, LargestAnswerStillFitsTheRequest) {
    SearchAnswer answer;
    answer.name = std::string(40, 'n');
    answer.appData.assign(kAppDataLimit + 10, 1);  // cut to the limit
    const std::vector<uint8_t> bytes = EncodeSearchAnswer(answer);
    EXPECT_LE(bytes.size(), kSearchRequestSize);
    const auto decoded = DecodeSearchAnswer(bytes.data(), bytes.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->appData.size(), kAppDataLimit);
    EXPECT_EQ(decoded->name.size(), kSessionNameLimit);
}

// A session's name as the server creation screen makes it (up to 32 bytes) reaches the searcher
// whole; a longer one keeps its first 32 characters, one or two bytes each, cut between characters.
TEST(ControlMessages, SessionNamesKeepThirtyTwoCharacters) {
    // The trail byte 0x60 is also a valid single-byte character, so a cut has to walk the text
    // from its start: looking at the last byte alone does not tell where a character begins.
    const std::string wide = "\x82\x60";  // a double-byte letter
    const auto repeat = [](const std::string& piece, size_t n) {
        std::string text;
        for (size_t i = 0; i < n; ++i) text += piece;
        return text;
    };
    struct Row {
        const char* rule;
        std::string name, expected;
    };
    // The limit counts characters, not bytes: 33 double-byte letters lose one whole letter and
    // keep 64 bytes, while 30 letters and "abc" make 33 characters and keep 30 * 2 + 2 = 62 bytes.
    // A lead byte with no trail byte is dropped, even when the name is far below the limit.
    const Row rows[] = {
        {"16 double-byte letters, the screen's 32 bytes", repeat(wide, 16), repeat(wide, 16)},
        {"31 double-byte letters", repeat(wide, 31), repeat(wide, 31)},
        {"32 double-byte letters, the field's 64 bytes", repeat(wide, 32), repeat(wide, 32)},
        {"33 double-byte letters", repeat(wide, 33), repeat(wide, 32)},
        {"31 single bytes", std::string(31, 'n'), std::string(31, 'n')},
        {"32 single bytes, the screen's whole field", std::string(32, 'n'), std::string(32, 'n')},
        {"33 single bytes", std::string(33, 'n'), std::string(32, 'n')},
        {"31 single bytes and a double-byte letter", std::string(31, 'n') + wide, std::string(31, 'n') + wide},
        {"32 single bytes and a double-byte letter", std::string(32, 'n') + wide, std::string(32, 'n')},
        {"30 double-byte letters and three single bytes", repeat(wide, 30) + "abc", repeat(wide, 30) + "ab"},
        {"mixed, 30 letters in 45 bytes", repeat("a" + wide, 15), repeat("a" + wide, 15)},
        {"a lead byte left at the end", repeat(wide, 3) + "\x82", repeat(wide, 3)},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        SearchAnswer answer;
        answer.name = row.name;
        // Application data at its limit makes each answer as large as it can get, so the size
        // check holds together with every name in the table.
        answer.appData.assign(kAppDataLimit, 7);
        const std::vector<uint8_t> bytes = EncodeSearchAnswer(answer);
        EXPECT_LE(bytes.size(), kSearchRequestSize);
        const auto decoded = DecodeSearchAnswer(bytes.data(), bytes.size());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->name, row.expected);
        // The cleaning function is also checked by itself, since the round trip alone would not
        // show whether the name was cut by it or by the packet code.
        EXPECT_EQ(CleanSessionName(row.name.data(), row.name.size()), row.expected);
    }
}

struct Malformed {
    const char* name;
    std::vector<uint8_t> bytes;
};

// Apart from the first two rows and the welcome with equal ids, each row takes a well-formed
// packet and spoils one thing, so a decoder that accepts it has missed that particular check. The
// ticket test reuses these rows and adds its own.
std::vector<Malformed> MalformedPackets() {
    const std::vector<uint8_t> hello = EncodeHello({MakeGuid(1), MakeGuid(2), "x"});
    const std::vector<uint8_t> welcome = EncodeWelcome({3, 4});
    std::vector<Malformed> rows;
    rows.push_back({"Empty", {}});
    rows.push_back({"ShortHeader", {0x47, 0x4D, 0x4E}});
    std::vector<uint8_t> magic = hello;
    magic[0] ^= 1;
    rows.push_back({"WrongMagic", magic});
    std::vector<uint8_t> version = hello;
    version[4] = kProtocolVersion + 1;
    rows.push_back({"WrongVersion", version});
    std::vector<uint8_t> type = hello;
    // Byte 6 is the type's low byte. This row relies on 9 being unassigned; giving that number to
    // a new packet would change what the row tests.
    type[6] = 9;
    rows.push_back({"UnknownType", type});
    rows.push_back({"HelloOneByteShort", std::vector<uint8_t>(hello.begin(), hello.end() - 1)});
    std::vector<uint8_t> longer = hello;
    longer.push_back(0);
    rows.push_back({"HelloOneByteLong", longer});
    std::vector<uint8_t> zeroId = welcome;
    // Byte 8 is the low byte of the player's id, the first field after the header. The id is 3, so
    // clearing this byte alone makes all four bytes zero.
    zeroId[8] = 0;
    rows.push_back({"WelcomeWithIdZero", zeroId});
    // The encoder does not reject equal ids, so the packet can be made directly; the decoder has
    // to refuse it.
    std::vector<uint8_t> sameIds = EncodeWelcome({5, 5});
    rows.push_back({"WelcomeGivingTheHostsId", sameIds});
    const std::vector<uint8_t> challenge = EncodeChallenge({});
    rows.push_back({"ChallengeOneByteShort", std::vector<uint8_t>(challenge.begin(), challenge.end() - 1)});
    SearchAnswer answer;
    answer.appData = {1, 2, 3};
    std::vector<uint8_t> lying = EncodeSearchAnswer(answer);
    lying.pop_back();  // the length says 3, two bytes follow
    rows.push_back({"AnswerShorterThanItsLength", lying});
    std::vector<uint8_t> flag = EncodeSearchAnswer(answer);
    // The sum skips the header, two GUIDs and three 32-bit numbers to reach the flag at offset 52.
    // Only 0 and 1 are accepted there.
    flag[8 + 16 + 16 + 12] = 2;
    rows.push_back({"AnswerPasswordFlagNotABoolean", flag});
    return rows;
}

// Each row goes to all six decoders, not just the one for its type, so a packet of another type
// must be refused as well. For the empty row the data pointer may be null, so a decoder must check
// the size before reading.
TEST(ControlMessages, MalformedPacketsAreRefusedByEveryDecoder) {
    for (const Malformed& row : MalformedPackets()) {
        SCOPED_TRACE(row.name);
        const uint8_t* data = row.bytes.data();
        const size_t size = row.bytes.size();
        EXPECT_FALSE(DecodeSearchRequest(data, size));
        EXPECT_FALSE(DecodeSearchAnswer(data, size));
        EXPECT_FALSE(DecodeHello(data, size));
        EXPECT_FALSE(DecodeWelcome(data, size));
        EXPECT_FALSE(DecodeRefusal(data, size));
        EXPECT_FALSE(DecodeChallenge(data, size));
    }
}

TEST(ControlMessages, TicketsBothWaysAndNothingMalformed) {
    std::vector<uint8_t> request = Header(16);
    // The nonce fills four bytes and four zero bytes follow, bringing the request to 16 bytes, the
    // same as the answer with its nonce and ticket. Without that padding the answer would be the
    // larger of the two.
    request.insert(request.end(), {4, 3, 2, 1, 0, 0, 0, 0});
    EXPECT_EQ(EncodeTicketRequest({0x01020304}), request);
    std::vector<uint8_t> answer = Header(17);
    answer.insert(answer.end(), {4, 3, 2, 1, 0xDD, 0xCC, 0xBB, 0xAA});
    EXPECT_EQ(EncodeTicketAnswer({0x01020304, 0xAABBCCDD}), answer);
    EXPECT_LE(answer.size(), request.size()) << "an answer is never larger than its request";
    EXPECT_EQ(DecodeTicketRequest(request.data(), request.size())->nonce, 0x01020304u);
    EXPECT_EQ(DecodeTicketAnswer(answer.data(), answer.size())->ticket, 0xAABBCCDDu);

    std::vector<Malformed> rows = MalformedPackets();
    std::vector<uint8_t> padding = request;
    // The padding is part of the format: a request with the right size and nonce is still refused
    // if any of this last byte is set.
    padding.back() = 1;
    rows.push_back({"TicketRequestPaddingNotZero", padding});
    rows.push_back({"TicketAnswerOneByteShort", std::vector<uint8_t>(answer.begin(), answer.end() - 1)});
    std::vector<uint8_t> longer = answer;
    longer.push_back(0);
    rows.push_back({"TicketAnswerOneByteLong", longer});
    std::vector<uint8_t> unknown = answer;
    // 18 is the first number after the ticket answer's type. ControlTypeOf must not recognise it
    // either, as the end of this test checks with the same bytes.
    unknown[6] = 18;
    rows.push_back({"TypeAfterTheTicket", unknown});
    for (const Malformed& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(DecodeTicketRequest(row.bytes.data(), row.bytes.size()));
        EXPECT_FALSE(DecodeTicketAnswer(row.bytes.data(), row.bytes.size()));
    }
    EXPECT_FALSE(ControlTypeOf(unknown.data(), unknown.size()));
}

TEST(ControlMessages, NamesAreCleanedAndCutAtACharacterBoundary) {
    // Unlike a session name, this name is limited to 31 bytes, not characters. Control bytes are
    // dropped and the text after them is kept, but a zero byte ends the name: "Fo\0x" gives "Fo".
    // The explicit length 4 is what gets that zero and the x into the input at all.
    struct Row {
        std::string in, out;
    } rows[] = {
        {"Fox", "Fox"},
        {std::string("Fo\0x", 4), "Fo"},
        {"A\tB\nC\x7F", "ABC"},
        {std::string(40, 'a'), std::string(31, 'a')},
        // 30 single bytes and a double-byte character that would end at byte 32: cut before it.
        {std::string(30, 'a') + "\x83\x41", std::string(30, 'a')},
        {"ab\x83", "ab"},  // a lead byte without its trail byte
    };
    for (const Row& row : rows) EXPECT_EQ(CleanName(row.in.data(), row.in.size()), row.out) << row.in;
}

// The host starts with one place free, and each refused call changes a single argument from the
// accepted one, so the verdict names that mismatch. The last call repeats the accepted arguments
// once current players equal the most allowed.
TEST(ControlMessages, JoinVerdicts) {
    HostState host;
    host.application = MakeGuid(1);
    host.instance = MakeGuid(2);
    host.maxPlayers = 2;
    host.currentPlayers = 1;
    EXPECT_EQ(CheckJoin(host, MakeGuid(1), MakeGuid(2), kProtocolVersion), JoinResult::Joined);
    EXPECT_EQ(CheckJoin(host, MakeGuid(9), MakeGuid(2), kProtocolVersion), JoinResult::WrongApplication);
    EXPECT_EQ(CheckJoin(host, MakeGuid(1), MakeGuid(9), kProtocolVersion), JoinResult::WrongInstance);
    EXPECT_EQ(CheckJoin(host, MakeGuid(1), MakeGuid(2), kProtocolVersion + 1), JoinResult::WrongVersion);
    host.currentPlayers = 2;
    EXPECT_EQ(CheckJoin(host, MakeGuid(1), MakeGuid(2), kProtocolVersion), JoinResult::Full);
}

// A session with a password admits only a proof that answers the challenge its connection was
// sent, for that session, under the password's key; and nobody when the proof cannot be checked.
TEST(ControlMessages, PasswordVerdicts) {
    HostState host;
    host.application = MakeGuid(1);
    host.instance = MakeGuid(2);
    host.maxPlayers = 4;
    host.currentPlayers = 1;
    host.hasPassword = true;
    // The host holds a key derived from its instance and the password, not the password itself. A
    // joiner must derive the same key from the same two inputs.
    host.passwordKey = MakePasswordKey(host.instance, "heather").value();
    const Challenge challenge = NewChallenge().value(), other = NewChallenge().value();
    ASSERT_NE(challenge, other) << "challenges are fresh";
    // Computes a proof as a joining player would: the key comes from the password and instance,
    // then the proof covers the challenge, application and instance. Each row can thus vary one
    // input and leave the others right.
    const auto prove = [&](const std::string& password, const Challenge& answered, const Guid& instance) {
        return ProvePassword(MakePasswordKey(instance, password).value(), answered, host.application, instance).value();
    };
    PasswordProof ones;
    ones.fill(0xFF);
    struct Row {
        const char* rule;
        PasswordProof proof;
        JoinResult verdict;
    } rows[] = {
        {"the right password", prove("heather", challenge, host.instance), JoinResult::Joined},
        {"a wrong password", prove("heathe", challenge, host.instance), JoinResult::WrongPassword},
        {"no password", PasswordProof{}, JoinResult::WrongPassword},
        {"all 0xFF bytes", ones, JoinResult::WrongPassword},
        {"the right password for another challenge", prove("heather", other, host.instance), JoinResult::WrongPassword},
        {"the right password under another instance", prove("heather", challenge, MakeGuid(3)), JoinResult::WrongPassword},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CheckJoin(host, host.application, host.instance, kProtocolVersion, challenge, row.proof), row.verdict)
            << row.rule;
    }

    // Taken from the first row before hashing is switched off, because prove calls value() on a
    // key that can no longer be made and would throw.
    const PasswordProof right = rows[0].proof;
    // The switch outlives this scope, so it must be turned on again below. The checks in between
    // use EXPECT, not ASSERT, because a failing ASSERT would return early and leave hashing off
    // for later tests.
    SetPasswordHashingForTest(false);
    EXPECT_FALSE(NewChallenge());
    EXPECT_FALSE(MakePasswordKey(host.instance, "heather"));
    // The correct proof is tried alongside the filled and empty ones: a host that cannot compute
    // the expected value must refuse, not fall back to comparing with a blank one.
    for (const PasswordProof& proof : {right, ones, PasswordProof{}}) {
        EXPECT_EQ(CheckJoin(host, host.application, host.instance, kProtocolVersion, challenge, proof), JoinResult::WrongPassword)
            << "nobody is admitted while the proof cannot be checked";
    }
    SetPasswordHashingForTest(true);
    // The same proof is accepted again, which shows that the refusals above came from the switch
    // and not from a change in the host or challenge.
    EXPECT_EQ(CheckJoin(host, host.application, host.instance, kProtocolVersion, challenge, right), JoinResult::Joined);

    // The key stays set, so this shows that the flag alone decides whether a proof is looked at.
    host.hasPassword = false;
    EXPECT_EQ(CheckJoin(host, host.application, host.instance, kProtocolVersion, challenge, ones), JoinResult::Joined)
        << "a session without a password takes any proof";
}

// The welcome decoder refuses a player id of zero and one equal to the host's, so ids that broke
// either rule here would make a valid join fail.
TEST(ControlMessages, PlayerIdsAreNeverZeroNorRepeated) {
    const PlayerId a = NewPlayerId(), b = NewPlayerId();
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
}

}  // namespace

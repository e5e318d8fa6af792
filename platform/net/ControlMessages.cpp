/*
 * Turns the session layer's packets into bytes and back. An encoder starts a Writer, which puts
 * down the common eight-byte header, and appends its fields in a fixed order; the matching decoder
 * takes them in that same order, so the two must change together. A decoder first checks the size
 * and then, through ControlTypeOf, the header, and only after that reads the fields, because
 * Reader has no bounds checks of its own. A packet that fails those checks gives an empty
 * optional.
 */
#include "platform/net/ControlMessages.h"

#include <algorithm>
#include <cstring>

namespace platform::net {
namespace {

constexpr size_t kHeaderSize = 8;  // magic, version, type
constexpr size_t kNameField = 32;
// The longest session name, every character two bytes; a shorter one ends with a zero.
constexpr size_t kSessionNameField = 2 * kSessionNameLimit;
// In order: header, application, instance, nonce, the two player counts, password flag, name and
// data length. The assertion below keeps the longest answer within the size of a request.
constexpr size_t kSearchAnswerFixed = kHeaderSize + 16 + 16 + 4 + 4 + 4 + 1 + kSessionNameField + 2;
static_assert(kSearchAnswerFixed + kAppDataLimit <= kSearchRequestSize);
// The fields before the proof take 8 + 16 + 16 + 32 = 72 bytes, which leaves 32 of kHelloSize for
// it.
static_assert(kHeaderSize + 16 + 16 + kNameField + kPasswordProofSize == kHelloSize);
constexpr size_t kTicketSize = kHeaderSize + 8;  // a request is padded to its answer's size

// Appends each number low byte first, whatever the machine's own order: kControlMagic 0x544E4D47
// goes out as 47 4D 4E 54.
class Writer {
public:
    explicit Writer(ControlType type) {
        U32(kControlMagic);
        U16(kProtocolVersion);
        U16(static_cast<uint16_t>(type));
    }
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void Id(const Guid& guid) { bytes.insert(bytes.end(), guid.bytes, guid.bytes + 16); }
    void Name(const std::string& name) { Field(CleanName(name.data(), name.size()), kNameField); }
    void SessionName(const std::string& name) { Field(CleanSessionName(name.data(), name.size()), kSessionNameField); }
    // The resize zeroes the whole field and the copy then covers its start, so a short text is
    // followed by zeros and one that fills the field has no closing zero. The text must not be
    // longer than the field.
    void Field(const std::string& clean, size_t size) {
        const size_t at = bytes.size();
        bytes.resize(at + size, 0);
        std::memcpy(bytes.data() + at, clean.data(), clean.size());
    }
    void Bytes(const std::vector<uint8_t>& data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
    void PadTo(size_t size) {
        if (bytes.size() < size) bytes.resize(size, 0);
    }
    std::vector<uint8_t> bytes;
};

// Starts behind the header and moves on with every read. The decoder must have checked that the
// packet is long enough for the reads it makes.
class Reader {
public:
    explicit Reader(const uint8_t* data) : m_data(data), m_at(kHeaderSize) {}
    uint8_t U8() { return m_data[m_at++]; }
    uint16_t U16() {
        // Read in a statement of its own, because C++ does not fix which operand of | is evaluated
        // first and the low byte has to come first.
        const uint16_t lo = U8();
        return static_cast<uint16_t>(lo | (U8() << 8));
    }
    uint32_t U32() {
        const uint32_t lo = U16();
        return lo | (static_cast<uint32_t>(U16()) << 16);
    }
    Guid Id() {
        Guid guid;
        std::memcpy(guid.bytes, m_data + m_at, 16);
        m_at += 16;
        return guid;
    }
    std::string Name() {
        const std::string name = CleanName(reinterpret_cast<const char*>(m_data + m_at), kNameField);
        // The whole field is passed over however short the name is, or the next read would start
        // in its padding.
        m_at += kNameField;
        return name;
    }
    std::string SessionName() {
        const std::string name = CleanSessionName(reinterpret_cast<const char*>(m_data + m_at), kSessionNameField);
        m_at += kSessionNameField;
        return name;
    }
    size_t Offset() const { return m_at; }

private:
    const uint8_t* m_data;
    size_t m_at;
};

// An empty optional equals no type, so a bad header comes out as false.
bool IsType(const uint8_t* data, size_t size, ControlType type) { return ControlTypeOf(data, size) == type; }

}  // namespace

std::vector<uint8_t> EncodeSearchRequest(const SearchRequest& request) {
    Writer w(ControlType::SearchRequest);
    w.Id(request.application);
    w.U32(request.nonce);
    // Id and nonce end at byte 28; the zeros after them make the request at least as large as the
    // longest answer.
    w.PadTo(kSearchRequestSize);
    return w.bytes;
}

std::vector<uint8_t> EncodeSearchAnswer(const SearchAnswer& answer) {
    Writer w(ControlType::SearchAnswer);
    w.Id(answer.application);
    w.Id(answer.instance);
    w.U32(answer.nonce);
    w.U32(static_cast<uint32_t>(answer.maxPlayers));
    w.U32(static_cast<uint32_t>(answer.currentPlayers));
    w.U8(answer.hasPassword ? 1 : 0);
    w.SessionName(answer.name);
    // Data over the limit is cut, and the count written is that of the cut data, because the
    // decoder holds it against the packet's size.
    const size_t count = std::min(answer.appData.size(), kAppDataLimit);
    w.U16(static_cast<uint16_t>(count));
    w.bytes.insert(w.bytes.end(), answer.appData.begin(), answer.appData.begin() + static_cast<ptrdiff_t>(count));
    return w.bytes;
}

std::vector<uint8_t> EncodeHello(const Hello& hello) {
    Writer w(ControlType::Hello);
    w.Id(hello.application);
    w.Id(hello.instance);
    w.Name(hello.name);
    w.bytes.insert(w.bytes.end(), hello.password.begin(), hello.password.end());
    return w.bytes;
}

std::vector<uint8_t> EncodeWelcome(const Welcome& welcome) {
    Writer w(ControlType::Welcome);
    w.U32(welcome.own);
    w.U32(welcome.host);
    return w.bytes;
}

std::vector<uint8_t> EncodeRefusal(JoinResult reason) {
    Writer w(ControlType::Refusal);
    w.U16(static_cast<uint16_t>(reason));
    w.U16(0);
    return w.bytes;
}

std::vector<uint8_t> EncodeTicketRequest(const TicketRequest& request) {
    Writer w(kTicketRequest);
    w.U32(request.nonce);
    w.PadTo(kTicketSize);
    return w.bytes;
}

std::vector<uint8_t> EncodeTicketAnswer(const TicketAnswer& answer) {
    Writer w(kTicketAnswer);
    w.U32(answer.nonce);
    w.U32(answer.ticket);
    return w.bytes;
}

std::vector<uint8_t> EncodeChallenge(const Challenge& challenge) {
    Writer w(ControlType::Challenge);
    w.bytes.insert(w.bytes.end(), challenge.begin(), challenge.end());
    return w.bytes;
}

std::optional<ControlType> ControlTypeOf(const uint8_t* data, size_t size) {
    if (data == nullptr || size < kHeaderSize) return std::nullopt;
    const uint32_t magic = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                           (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
    const uint16_t version = static_cast<uint16_t>(data[4] | (data[5] << 8));
    const uint16_t type = static_cast<uint16_t>(data[6] | (data[7] << 8));
    if (magic != kControlMagic || version != kProtocolVersion) return std::nullopt;
    // Types 1 to 6 and 16 and 17 pass; the numbers between, such as 7, are refused, so the cast
    // below yields only a known type.
    const bool handshake = type >= static_cast<uint16_t>(ControlType::SearchRequest) &&
                           type <= static_cast<uint16_t>(ControlType::Challenge);
    const bool ticket = type == static_cast<uint16_t>(kTicketRequest) || type == static_cast<uint16_t>(kTicketAnswer);
    if (!handshake && !ticket) return std::nullopt;
    return static_cast<ControlType>(type);
}

std::optional<SearchRequest> DecodeSearchRequest(const uint8_t* data, size_t size) {
    if (size != kSearchRequestSize || !IsType(data, size, ControlType::SearchRequest)) return std::nullopt;
    Reader r(data);
    SearchRequest request;
    request.application = r.Id();
    request.nonce = r.U32();
    return request;
}

std::optional<SearchAnswer> DecodeSearchAnswer(const uint8_t* data, size_t size) {
    // Enough for the fixed fields, which have to be read before the length of the data is known.
    if (size < kSearchAnswerFixed || !IsType(data, size, ControlType::SearchAnswer)) return std::nullopt;
    Reader r(data);
    SearchAnswer answer;
    answer.application = r.Id();
    answer.instance = r.Id();
    answer.nonce = r.U32();
    answer.maxPlayers = static_cast<int32_t>(r.U32());
    answer.currentPlayers = static_cast<int32_t>(r.U32());
    const uint8_t password = r.U8();
    answer.name = r.SessionName();
    const uint16_t count = r.U16();
    // The size must now match to the byte: with a count of 10 only kSearchAnswerFixed + 10 will
    // do. The flag must be 0 or 1.
    if (password > 1 || count > kAppDataLimit || size != kSearchAnswerFixed + count) return std::nullopt;
    answer.hasPassword = password == 1;
    answer.appData.assign(data + r.Offset(), data + size);
    return answer;
}

std::optional<Hello> DecodeHello(const uint8_t* data, size_t size) {
    if (size != kHelloSize || !IsType(data, size, ControlType::Hello)) return std::nullopt;
    Reader r(data);
    Hello hello;
    hello.application = r.Id();
    hello.instance = r.Id();
    hello.name = r.Name();
    // The reads have moved on to byte 72, where the proof starts.
    std::memcpy(hello.password.data(), data + r.Offset(), hello.password.size());
    return hello;
}

std::optional<Welcome> DecodeWelcome(const uint8_t* data, size_t size) {
    if (size != kHeaderSize + 8 || !IsType(data, size, ControlType::Welcome)) return std::nullopt;
    Reader r(data);
    Welcome welcome;
    welcome.own = r.U32();
    welcome.host = r.U32();
    // Neither id may be 0, and the joiner cannot have the host's.
    if (welcome.own == 0 || welcome.host == 0 || welcome.own == welcome.host) return std::nullopt;
    return welcome;
}

std::optional<JoinResult> DecodeRefusal(const uint8_t* data, size_t size) {
    if (size != kHeaderSize + 4 || !IsType(data, size, ControlType::Refusal)) return std::nullopt;
    Reader r(data);
    const uint16_t reason = r.U16();
    // An unknown reason is still a refusal, so it becomes Failed instead of an empty result;
    // Joined itself is treated the same way.
    if (reason <= static_cast<uint16_t>(JoinResult::Joined) || reason > static_cast<uint16_t>(JoinResult::WrongPassword)) {
        return JoinResult::Failed;
    }
    return static_cast<JoinResult>(reason);
}

std::optional<TicketRequest> DecodeTicketRequest(const uint8_t* data, size_t size) {
    if (size != kTicketSize || !IsType(data, size, kTicketRequest)) return std::nullopt;
    Reader r(data);
    TicketRequest request;
    request.nonce = r.U32();
    // The four bytes of padding must be zero.
    if (r.U32() != 0) return std::nullopt;
    return request;
}

std::optional<TicketAnswer> DecodeTicketAnswer(const uint8_t* data, size_t size) {
    if (size != kTicketSize || !IsType(data, size, kTicketAnswer)) return std::nullopt;
    Reader r(data);
    TicketAnswer answer;
    answer.nonce = r.U32();
    answer.ticket = r.U32();
    return answer;
}

std::optional<Challenge> DecodeChallenge(const uint8_t* data, size_t size) {
    // The whole body is the challenge, so it is copied straight from behind the header without a
    // Reader.
    if (size != kHeaderSize + kChallengeSize || !IsType(data, size, ControlType::Challenge)) return std::nullopt;
    Challenge challenge;
    std::memcpy(challenge.data(), data + kHeaderSize, challenge.size());
    return challenge;
}

}  // namespace platform::net

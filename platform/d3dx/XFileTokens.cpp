/*
 * Turns the bytes of a .X file into a flat token list that the text and binary forms share.
 * Tokenize checks the header, inflates a compressed body, then runs the same scan twice through a
 * Sink: once to count the tokens, once to store them. Tokens with a value hold an offset and size
 * into the body instead of a copy, and XTokenList::Number decodes numbers only when asked. The
 * body is either the caller's buffer or the list's own inflated string, so for an uncompressed
 * file the caller's buffer must stay alive as long as the list is used.
 */
#include "platform/d3dx/XFileTokens.h"

#include <zlib.h>

#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/d3dx/ByteReader.h"

namespace d3dx {

namespace {

constexpr size_t kHeaderBytes = 16;
// Deflate can refer back at most this far, so no more of the earlier output is handed to the next
// block.
constexpr size_t kMsZipWindow = 32768;

// Binary token codes.
enum : uint16_t {
    kName = 1,
    kString = 2,
    kInteger = 3,
    kGuid = 5,
    kIntegerList = 6,
    kFloatList = 7,
    kOpenBrace = 10,
    kCloseBrace = 11,
    kComma = 19,
    kSemicolon = 20,
    kTemplate = 31,
};

// strchr also finds the terminating zero, so a zero byte counts as punctuation here. TokenizeText
// tests IsSpace first, which claims that byte as white space.
bool IsPunctuation(char c) { return std::strchr("{}()[]<>,;\"", c) != nullptr; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == 0; }

XToken Punctuation(char c) {
    XToken t;
    // Brackets and parentheses become Other. The parser passes over them inside skipped bodies and
    // expects them nowhere else.
    t.kind = c == '{'              ? XTokenKind::OpenBrace
             : c == '}'            ? XTokenKind::CloseBrace
             : c == ',' || c == ';' ? XTokenKind::Separator
                                   : XTokenKind::Other;
    return t;
}

XToken KindToken(XTokenKind kind) {
    XToken t;
    t.kind = kind;
    return t;
}

// A binary token whose value is the `size` bytes at `at` in the body.
XToken BinaryToken(XTokenKind kind, const uint8_t* body, const uint8_t* at, size_t size) {
    XToken t;
    t.kind = kind;
    t.textStart = uint32_t(at - body);
    t.textSize = uint32_t(size);
    return t;
}

// The value of a text number, its leading '+' allowed; false when the text is no number.
bool ParseNumber(std::string_view text, double* value) {
    // from_chars accepts a leading minus but no plus, so the plus is stepped over here.
    const char* begin = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, *value);
    // The whole text must be used up: for "12ab" parsing stops at the a, so the word is no number.
    // A number out of double's range is refused too.
    return ec == std::errc() && ptr == end;
}

}  // namespace

// Decodes a token's value on each call. Text integers may be negative or spelled nan, while binary
// ones are unsigned 32-bit, which is why the parser checks the range itself.
double XTokenList::Number(const XToken& token) const {
    double value = 0;
    if (!m_binary) {
        ParseNumber(Text(token), &value);
        return value;
    }
    ByteReader in(m_body + token.textStart, token.textSize);
    if (token.kind == XTokenKind::Integer) return in.U32();
    if (token.textSize == 8) {
        // The low half comes first: the words 0 and 0x3FF00000 make the bits of 1.0. memcpy turns
        // bits into a double without breaking aliasing rules.
        uint64_t bits = in.U32();
        bits |= uint64_t(in.U32()) << 32;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    const uint32_t bits = in.U32();
    float single;
    std::memcpy(&single, &bits, sizeof single);
    return single;
}

// Counts the tokens of a body, or stores them in a list made large enough beforehand.
class XFileTokenizer::Sink {
public:
    // With a null `out` the sink only counts. Both passes go through the same Add, so the stored
    // tokens match the count.
    Sink(const uint8_t* body, std::vector<XToken>* out) : m_body(body), m_out(out) {}

    size_t Count() const { return m_count; }
    // A separator right after another (white space and comments between them make no token)
    // joins its run: the run is one token.
    void Add(const XToken& token) {
        const bool separator = token.kind == XTokenKind::Separator;
        // ";;," makes one separator token, while "; } ;" makes three tokens, because the brace
        // ends the run.
        if (separator && m_afterSeparator) return;
        m_afterSeparator = separator;
        ++m_count;
        if (m_out) m_out->push_back(token);
    }
    // A token whose text is the given bytes of the body; false for a text longer than a token holds.
    bool AddText(XTokenKind kind, const void* text, size_t size) {
        if (size > kMaxTextBytes) return false;
        XToken t;
        t.kind = kind;
        t.textStart = uint32_t(static_cast<const uint8_t*>(text) - m_body);
        t.textSize = uint32_t(size);
        Add(t);
        return true;
    }
    // A run of text classified as a number (when the whole run reads as one) or a name.
    bool AddWord(const char* begin, const char* end) {
        const std::string_view word(begin, size_t(end - begin));
        double value = 0;
        if (ParseNumber(word, &value)) {
            // "12" becomes Integer, "1.5" and "1e3" become Float. "inf" and "nan" contain none of
            // these characters and become Integer, so the parser has to reject them by value.
            const bool whole = word.find_first_of(".eE") == std::string_view::npos;
            return AddText(whole ? XTokenKind::Integer : XTokenKind::Float, begin, word.size());
        }
        return AddText(word == "template" ? XTokenKind::Template : XTokenKind::Name, begin, word.size());
    }
    // A binary token whose value is the `size` bytes at `at`.
    void AddBinary(XTokenKind kind, const uint8_t* at, size_t size) { Add(BinaryToken(kind, m_body, at, size)); }

private:
    const uint8_t* m_body;
    std::vector<XToken>* m_out;
    size_t m_count = 0;
    bool m_afterSeparator = false;
};

bool XFileTokenizer::Tokenize(const uint8_t* data, size_t size, XTokenList* list) {
    // Cleared first, so a list used before keeps no old tokens when the header is refused.
    list->m_tokens.clear();
    list->m_inflated.clear();
    list->m_body = "";
    // The header is 16 bytes: "xof ", four bytes not looked at here, the format at offset 8 and
    // the float size at offset 12.
    if (!data || size < kHeaderBytes || std::memcmp(data, "xof ", 4) != 0) return false;
    std::string format(reinterpret_cast<const char*>(data) + 8, 4);
    std::string floatBits(reinterpret_cast<const char*>(data) + 12, 4);
    if (floatBits != "0032" && floatBits != "0064") return false;
    const bool doubles = floatBits == "0064";
    const uint8_t* body = data + kHeaderBytes;
    size_t bodySize = size - kHeaderBytes;
    if (format == "tzip" || format == "bzip") {
        if (!Inflate(body, bodySize, &list->m_inflated)) return false;
        // From here on the body lies in the list's own string, which must not change while tokens
        // refer to it.
        body = reinterpret_cast<const uint8_t*>(list->m_inflated.data());
        bodySize = list->m_inflated.size();
        // Once inflated, the body reads like an uncompressed one, so the format is renamed to its
        // plain form.
        format = format == "tzip" ? "txt " : "bin ";
    }
    if (format != "txt " && format != "bin ") return false;
    const bool binary = format == "bin ";
    // The first pass stores nothing, so a body with too many tokens is refused before any memory
    // is taken for them.
    Sink counter(body, nullptr);
    if (!TokenizeBody(body, bodySize, binary, doubles, counter)) return false;
    if (counter.Count() > kMaxTokenListBytes / sizeof(XToken)) return false;
    list->m_tokens.reserve(counter.Count());
    Sink store(body, &list->m_tokens);
    // The second scan covers the same bytes with the same settings and ends as the first did, so
    // its result needs no test. The reserve above means the vector does not grow on the way.
    TokenizeBody(body, bodySize, binary, doubles, store);
    list->m_body = reinterpret_cast<const char*>(body);
    list->m_binary = binary;
    return true;
}

bool XFileTokenizer::TokenizeBody(const uint8_t* data, size_t size, bool binary, bool doubles, Sink& sink) {
    return binary ? TokenizeBinary(data, size, doubles, sink) : TokenizeText(data, size, sink);
}

// MSZIP: the size of the whole uncompressed file (header included), then blocks of
// {u16 inflated size, u16 stored size, "CK", deflate data}; each block may refer back to
// the 32 KiB inflated before it.
bool XFileTokenizer::Inflate(const uint8_t* data, size_t size, std::string* body) {
    ByteReader in(data, size);
    uint32_t total = in.U32();
    // The stated size includes the 16 header bytes: 1016 means a body of 1000. The lower bound is
    // tested first, since the subtraction would wrap around for a smaller total.
    if (!in.Ok() || total < kHeaderBytes || total - kHeaderBytes > kMaxBodyBytes) return false;
    size_t expected = total - kHeaderBytes;
    body->clear();
    // Stops once the stated size is reached; bytes after that are not read.
    while (in.Remaining() > 0 && body->size() < expected) {
        uint16_t inflatedSize = in.U16(), storedSize = in.U16();
        const uint8_t* block = in.Take(storedSize);
        if (!block || storedSize < 2 || block[0] != 'C' || block[1] != 'K') return false;
        // Compared with the room left, so the body cannot grow past the expected size.
        if (inflatedSize > expected - body->size()) return false;
        z_stream z{};
        // Negative window bits select raw deflate, as the blocks carry no zlib header or checksum.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
        // Each block gets a fresh stream, so the end of the output so far is given to it as a
        // dictionary. After 40000 bytes that is the last 32768.
        size_t history = std::min(body->size(), kMsZipWindow);
        int status = Z_OK;
        if (history > 0)
            status = inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(body->data() + body->size() - history),
                                          uInt(history));
        // The dictionary is set before the resize, while the string still ends with the earlier
        // output. next_out is taken after it, because growing may move the buffer.
        size_t start = body->size();
        body->resize(start + inflatedSize);
        z.next_in = const_cast<Bytef*>(block + 2);
        z.avail_in = uInt(storedSize - 2);
        z.next_out = reinterpret_cast<Bytef*>(body->data() + start);
        z.avail_out = uInt(inflatedSize);
        // The block must finish in this single call. Stream end with no output space left means it
        // inflated to exactly the size it states.
        if (status == Z_OK) status = inflate(&z, Z_FINISH);
        // Runs before the status is tested, so the stream's memory is freed on failure too.
        inflateEnd(&z);
        if (status != Z_STREAM_END || z.avail_out != 0) return false;
    }
    // Input that ended before the stated size fails here.
    return body->size() == expected;
}

// Splits the text by its next character: "Mesh{3;" gives a Name, an OpenBrace, an Integer and a
// Separator.
bool XFileTokenizer::TokenizeText(const uint8_t* data, size_t size, Sink& sink) {
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    while (p < end) {
        char c = *p;
        if (IsSpace(c)) {
            ++p;
        } else if (c == '#' || (c == '/' && p + 1 < end && p[1] == '/')) {
            while (p < end && *p != '\n') ++p;
        } else if (c == '"' || c == '<') {
            // Everything up to the closing mark belongs to the token, including line breaks and
            // comment signs; there are no escapes. A missing closing mark fails the file.
            const char* close = static_cast<const char*>(std::memchr(p + 1, c == '"' ? '"' : '>', size_t(end - p - 1)));
            if (!close || !sink.AddText(c == '"' ? XTokenKind::String : XTokenKind::Guid, p + 1, size_t(close - p - 1)))
                return false;
            p = close + 1;
        } else if (IsPunctuation(c)) {
            sink.Add(Punctuation(c));
            ++p;
        } else {
            const char* start = p;
            // The branches above have ruled out each stopping condition for the first character,
            // so a word has at least one and the outer loop advances. A single slash stays part of
            // the word.
            while (p < end && !IsSpace(*p) && !IsPunctuation(*p) && *p != '#' && !(*p == '/' && p + 1 < end && p[1] == '/'))
                ++p;
            if (!sink.AddWord(start, p)) return false;
        }
    }
    return true;
}

bool XFileTokenizer::TokenizeBinary(const uint8_t* data, size_t size, bool doubles, Sink& sink) {
    ByteReader in(data, size);
    while (in.Remaining() > 0) {
        uint16_t code = in.U16();
        switch (code) {
            case kName:
            case kString: {
                uint32_t length = in.U32();
                // The length comes from the file; a null result means it reaches past the data.
                const uint8_t* chars = in.Take(length);
                if (!chars || !sink.AddText(code == kName ? XTokenKind::Name : XTokenKind::String, chars, length))
                    return false;
                break;
            }
            case kInteger: {
                const uint8_t* value = in.Take(4);
                if (!value) return false;
                sink.AddBinary(XTokenKind::Integer, value, 4);
                break;
            }
            case kGuid:
                // The 16 bytes are passed over without being kept, as the parser only needs to
                // know that a GUID stands here.
                if (!in.Take(16)) return false;
                sink.Add(KindToken(XTokenKind::Guid));
                break;
            case kIntegerList:
            case kFloatList: {
                uint32_t count = in.U32();
                // Only float lists depend on the header's float size; integers take 4 bytes in
                // both cases.
                const size_t bytes = code == kIntegerList || !doubles ? 4 : 8;
                // Dividing avoids an overflow in count times bytes. With 80 bytes left, a list of
                // 8-byte floats may hold 10. Once this holds, the Take calls in the loop have
                // enough data.
                if (!in.Ok() || count > in.Remaining() / bytes) return false;
                const XTokenKind kind = code == kIntegerList ? XTokenKind::Integer : XTokenKind::Float;
                // Each item becomes its own token, so the parser sees the same sequence of numbers
                // as in a text file.
                for (uint32_t i = 0; i < count; ++i) sink.AddBinary(kind, in.Take(bytes), bytes);
                break;
            }
            case kOpenBrace: sink.Add(Punctuation('{')); break;
            case kCloseBrace: sink.Add(Punctuation('}')); break;
            case kComma:
            case kSemicolon: sink.Add(Punctuation(';')); break;
            case kTemplate: sink.Add(KindToken(XTokenKind::Template)); break;
            default:
                // Other punctuation (12 to 18) and type keywords (40 to 53) of template declarations.
                if (!((code >= 12 && code <= 18) || (code >= 40 && code <= 53))) return false;
                // One character stands for all these codes, since Punctuation gives Other for it
                // and the parser does not tell them apart.
                sink.Add(Punctuation('('));
                break;
        }
        // Catches a read that ran short in this round, such as a single byte left where a code
        // needs two.
        if (!in.Ok()) return false;
    }
    return true;
}

}  // namespace d3dx

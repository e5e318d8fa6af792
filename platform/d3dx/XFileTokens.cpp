#include "platform/d3dx/XFileTokens.h"

#include <zlib.h>

#include <charconv>
#include <cstring>

#include "platform/d3dx/ByteReader.h"

namespace d3dx {

namespace {

constexpr size_t kHeaderBytes = 16;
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

bool IsPunctuation(char c) { return std::strchr("{}()[]<>,;\"", c) != nullptr; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == 0; }

// A run of text classified as a number (when the whole run reads as one) or a name.
XToken WordToken(std::string word) {
    XToken t;
    const char* begin = word.data() + (word[0] == '+' ? 1 : 0);
    const char* end = word.data() + word.size();
    double value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec == std::errc() && ptr == end) {
        bool whole = word.find_first_of(".eE") == std::string::npos;
        t.kind = whole ? XTokenKind::Integer : XTokenKind::Float;
        t.number = value;
    } else {
        t.kind = word == "template" ? XTokenKind::Template : XTokenKind::Name;
    }
    t.text = std::move(word);
    return t;
}

XToken Punctuation(char c) {
    XToken t;
    t.kind = c == '{'              ? XTokenKind::OpenBrace
             : c == '}'            ? XTokenKind::CloseBrace
             : c == ',' || c == ';' ? XTokenKind::Separator
                                   : XTokenKind::Other;
    return t;
}

XToken TextToken(XTokenKind kind, std::string text) {
    XToken t;
    t.kind = kind;
    t.text = std::move(text);
    return t;
}

XToken NumberToken(XTokenKind kind, double value) {
    XToken t;
    t.kind = kind;
    t.number = value;
    return t;
}

}  // namespace

bool XFileTokenizer::Tokenize(const uint8_t* data, size_t size, std::vector<XToken>* tokens) {
    tokens->clear();
    if (!data || size < kHeaderBytes || std::memcmp(data, "xof ", 4) != 0) return false;
    std::string format(reinterpret_cast<const char*>(data) + 8, 4);
    std::string floatBits(reinterpret_cast<const char*>(data) + 12, 4);
    if (floatBits != "0032" && floatBits != "0064") return false;
    bool doubles = floatBits == "0064";
    const uint8_t* body = data + kHeaderBytes;
    size_t bodySize = size - kHeaderBytes;
    std::string inflated;
    if (format == "tzip" || format == "bzip") {
        if (!Inflate(body, bodySize, &inflated)) return false;
        body = reinterpret_cast<const uint8_t*>(inflated.data());
        bodySize = inflated.size();
        format = format == "tzip" ? "txt " : "bin ";
    }
    bool ok = format == "txt "   ? TokenizeText(body, bodySize, tokens)
              : format == "bin " ? TokenizeBinary(body, bodySize, doubles, tokens)
                                 : false;
    if (!ok) tokens->clear();
    return ok;
}

// MSZIP: the size of the whole uncompressed file (header included), then blocks of
// {u16 inflated size, u16 stored size, "CK", deflate data}; each block may refer back to
// the 32 KiB inflated before it.
bool XFileTokenizer::Inflate(const uint8_t* data, size_t size, std::string* body) {
    ByteReader in(data, size);
    uint32_t total = in.U32();
    if (!in.Ok() || total < kHeaderBytes || total - kHeaderBytes > kMaxBodyBytes) return false;
    size_t expected = total - kHeaderBytes;
    body->clear();
    while (in.Remaining() > 0 && body->size() < expected) {
        uint16_t inflatedSize = in.U16(), storedSize = in.U16();
        const uint8_t* block = in.Take(storedSize);
        if (!block || storedSize < 2 || block[0] != 'C' || block[1] != 'K') return false;
        if (inflatedSize > expected - body->size()) return false;
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
        size_t history = std::min(body->size(), kMsZipWindow);
        int status = Z_OK;
        if (history > 0)
            status = inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(body->data() + body->size() - history),
                                          uInt(history));
        size_t start = body->size();
        body->resize(start + inflatedSize);
        z.next_in = const_cast<Bytef*>(block + 2);
        z.avail_in = uInt(storedSize - 2);
        z.next_out = reinterpret_cast<Bytef*>(body->data() + start);
        z.avail_out = uInt(inflatedSize);
        if (status == Z_OK) status = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        if (status != Z_STREAM_END || z.avail_out != 0) return false;
    }
    return body->size() == expected;
}

bool XFileTokenizer::TokenizeText(const uint8_t* data, size_t size, std::vector<XToken>* tokens) {
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    while (p < end) {
        char c = *p;
        if (IsSpace(c)) {
            ++p;
        } else if (c == '#' || (c == '/' && p + 1 < end && p[1] == '/')) {
            while (p < end && *p != '\n') ++p;
        } else if (c == '"') {
            const char* close = static_cast<const char*>(std::memchr(p + 1, '"', size_t(end - p - 1)));
            if (!close) return false;
            tokens->push_back(TextToken(XTokenKind::String, std::string(p + 1, close)));
            p = close + 1;
        } else if (c == '<') {
            const char* close = static_cast<const char*>(std::memchr(p + 1, '>', size_t(end - p - 1)));
            if (!close) return false;
            tokens->push_back(TextToken(XTokenKind::Guid, std::string(p + 1, close)));
            p = close + 1;
        } else if (IsPunctuation(c)) {
            tokens->push_back(Punctuation(c));
            ++p;
        } else {
            const char* start = p;
            while (p < end && !IsSpace(*p) && !IsPunctuation(*p) && *p != '#' && !(*p == '/' && p + 1 < end && p[1] == '/'))
                ++p;
            tokens->push_back(WordToken(std::string(start, p)));
        }
    }
    return true;
}

bool XFileTokenizer::TokenizeBinary(const uint8_t* data, size_t size, bool doubles, std::vector<XToken>* tokens) {
    ByteReader in(data, size);
    while (in.Remaining() > 0) {
        uint16_t code = in.U16();
        switch (code) {
            case kName:
            case kString: {
                uint32_t length = in.U32();
                const uint8_t* chars = in.Take(length);
                if (!chars) return false;
                tokens->push_back(TextToken(code == kName ? XTokenKind::Name : XTokenKind::String,
                                            std::string(reinterpret_cast<const char*>(chars), length)));
                break;
            }
            case kInteger:
                tokens->push_back(NumberToken(XTokenKind::Integer, in.U32()));
                break;
            case kGuid:
                if (!in.Take(16)) return false;
                tokens->push_back(TextToken(XTokenKind::Guid, ""));
                break;
            case kIntegerList:
            case kFloatList: {
                uint32_t count = in.U32();
                size_t bytes = code == kIntegerList || !doubles ? 4 : 8;
                if (!in.Ok() || count > in.Remaining() / bytes) return false;
                for (uint32_t i = 0; i < count; ++i) {
                    if (code == kIntegerList) {
                        tokens->push_back(NumberToken(XTokenKind::Integer, in.U32()));
                    } else if (doubles) {
                        uint64_t bits = in.U32();
                        bits |= uint64_t(in.U32()) << 32;
                        double value;
                        std::memcpy(&value, &bits, sizeof value);
                        tokens->push_back(NumberToken(XTokenKind::Float, value));
                    } else {
                        uint32_t bits = in.U32();
                        float value;
                        std::memcpy(&value, &bits, sizeof value);
                        tokens->push_back(NumberToken(XTokenKind::Float, value));
                    }
                }
                break;
            }
            case kOpenBrace: tokens->push_back(Punctuation('{')); break;
            case kCloseBrace: tokens->push_back(Punctuation('}')); break;
            case kComma:
            case kSemicolon: tokens->push_back(Punctuation(';')); break;
            case kTemplate: tokens->push_back(NumberToken(XTokenKind::Template, 0)); break;
            default:
                // Other punctuation (12 to 18) and type keywords (40 to 53) of template declarations.
                if (!((code >= 12 && code <= 18) || (code >= 40 && code <= 53))) return false;
                tokens->push_back(Punctuation('('));
                break;
        }
        if (!in.Ok()) return false;
    }
    return true;
}

}  // namespace d3dx

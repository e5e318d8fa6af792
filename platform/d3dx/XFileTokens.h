#pragma once
// The tokens of a .X file, the same for its text and binary forms: the file header is
// checked, a compressed body inflated, and the body split into names, strings, numbers,
// GUIDs and punctuation. Binary integer and float lists come out as one number token per
// value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace d3dx {

enum class XTokenKind : uint8_t {
    Name,
    String,
    Integer,  // a whole number (text digits, binary integers)
    Float,
    Guid,
    OpenBrace,
    CloseBrace,
    Separator,  // a run of ',' and ';'
    Template,
    Other,  // other punctuation and the binary type keywords of template declarations
};

// Eight bytes a token. A token's text, and a number's value, stay in the body: a text number
// is read from its spelling, a binary one from its four or eight bytes.
struct XToken {
    uint32_t textStart = 0;    // where the token's text or binary value lies in the body
    uint32_t textSize : 24 = 0;
    XTokenKind kind : 8 = XTokenKind::Other;
};

// The tokens of one file, with the body their texts lie in.
class XTokenList {
public:
    XTokenList() = default;
    XTokenList(const XTokenList&) = delete;
    XTokenList& operator=(const XTokenList&) = delete;

    const std::vector<XToken>& Tokens() const { return m_tokens; }
    std::string_view Text(const XToken& token) const { return {m_body + token.textStart, token.textSize}; }
    // The value of an Integer or Float token.
    double Number(const XToken& token) const;

private:
    friend class XFileTokenizer;
    std::vector<XToken> m_tokens;
    std::string m_inflated;  // the body of a compressed file
    const char* m_body = "";
    bool m_binary = false;
};

class XFileTokenizer {
public:
    // Largest .X file the loaders read, and so the largest body a compressed file may inflate
    // to: as large as the same file stored uncompressed.
    static constexpr size_t kMaxBodyBytes = 64u << 20;
    // The most memory the token list of one file may take: one token for every byte of the
    // largest body, as many as any body makes (every token takes a byte of text or more, two
    // in a binary body), so every body the loaders read has room. The tokens are counted
    // before any is stored; a run of separators is one token.
    static constexpr size_t kMaxTokenListBytes = kMaxBodyBytes * sizeof(XToken);
    // Longest name, string or number spelling.
    static constexpr size_t kMaxTextBytes = (1u << 24) - 1;

    // False when the data is no .X file, its body is damaged or its tokens would take more
    // than kMaxTokenListBytes. The list may point into the data.
    static bool Tokenize(const uint8_t* data, size_t size, XTokenList* list);

private:
    class Sink;
    static bool Inflate(const uint8_t* data, size_t size, std::string* body);
    static bool TokenizeBody(const uint8_t* data, size_t size, bool binary, bool doubles, Sink& sink);
    static bool TokenizeText(const uint8_t* data, size_t size, Sink& sink);
    static bool TokenizeBinary(const uint8_t* data, size_t size, bool doubles, Sink& sink);
};

}  // namespace d3dx

#pragma once
// The tokens of a .X file, the same for its text and binary forms: the file header is
// checked, a compressed body inflated, and the body split into names, strings, numbers,
// GUIDs and punctuation. Binary integer and float lists come out as one number token per
// value.
#include <cstddef>
#include <cstdint>
#include <string>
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
    Separator,  // ',' or ';'
    Template,
    Other,  // other punctuation and the binary type keywords of template declarations
};

struct XToken {
    XTokenKind kind = XTokenKind::Other;
    double number = 0;  // Integer and Float
    std::string text;   // Name, String, Guid; the spelling of text numbers
};

class XFileTokenizer {
public:
    // Largest .X file the loaders read, and so the largest body a compressed file may inflate
    // to: as large as the same file stored uncompressed (a few kilobytes of deflate data could
    // otherwise ask for gigabytes of tokens).
    static constexpr size_t kMaxBodyBytes = 64u << 20;

    // False when the data is no .X file or its body is damaged.
    static bool Tokenize(const uint8_t* data, size_t size, std::vector<XToken>* tokens);

private:
    static bool Inflate(const uint8_t* data, size_t size, std::string* body);
    static bool TokenizeText(const uint8_t* data, size_t size, std::vector<XToken>* tokens);
    static bool TokenizeBinary(const uint8_t* data, size_t size, bool doubles, std::vector<XToken>* tokens);
};

}  // namespace d3dx

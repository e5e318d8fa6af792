#pragma once
// A text .X file written in the other forms: binary (32- or 64-bit floats) and compressed
// text, stored or deflated. Only for files whose numbers are plain decimals (integers without
// a point, floats with one).
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/d3dx/ImageFiles.h"

namespace xfileforms {

// Splits the text form into words, strings, GUIDs and punctuation (comments dropped).
inline std::vector<std::string> TextTokens(const std::string& body) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < body.size()) {
        char c = body[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && body.compare(i, 2, "//") == 0) {
            i = body.find('\n', i);
        } else if (c == '"' || c == '<') {
            size_t close = body.find(c == '"' ? '"' : '>', i + 1);
            out.push_back(body.substr(i, close + 1 - i));
            i = close + 1;
        } else if (std::strchr("{},;", c)) {
            out.push_back(std::string(1, c));
            ++i;
        } else {
            size_t end = body.find_first_of(" \t\r\n{},;\"<", i);
            out.push_back(body.substr(i, end - i));
            i = end;
        }
    }
    return out;
}

inline bool IsNumber(const std::string& w) { return std::isdigit(static_cast<unsigned char>(w.back())) && w.find_first_not_of("0123456789.-") == std::string::npos; }

// The binary form: runs of numbers become integer or float lists, separators between them
// go, and every other separator stays a token.
inline std::string ToBinary(const std::string& text, bool doubles) {
    std::vector<std::string> words = TextTokens(text.substr(16));
    imagefiles::Bytes out;
    out.Raw(doubles ? "xof 0303bin 0064" : "xof 0303bin 0032");
    for (size_t i = 0; i < words.size();) {
        const std::string& w = words[i];
        if (IsNumber(w)) {
            bool floats = w.find('.') != std::string::npos;
            std::vector<std::string> run;
            while (i < words.size() && (words[i] == "," || words[i] == ";" || IsNumber(words[i]))) {
                if (IsNumber(words[i])) {
                    if ((words[i].find('.') != std::string::npos) != floats) break;
                    run.push_back(words[i]);
                }
                ++i;
            }
            out.U16(floats ? 7 : 6).U32(uint32_t(run.size()));
            for (const std::string& n : run) {
                if (!floats) {
                    out.U32(uint32_t(std::stoul(n)));
                } else if (doubles) {
                    double d = std::stod(n);
                    uint64_t bits;
                    std::memcpy(&bits, &d, 8);
                    out.U32(uint32_t(bits)).U32(uint32_t(bits >> 32));
                } else {
                    float f = std::stof(n);
                    uint32_t bits;
                    std::memcpy(&bits, &f, 4);
                    out.U32(bits);
                }
            }
            continue;
        }
        if (w == "{" || w == "}") out.U16(w == "{" ? 10 : 11);
        else if (w == "," || w == ";") out.U16(w == "," ? 19 : 20);
        else if (w == "template") out.U16(31);
        else if (w[0] == '<') out.U16(5).Zeros(16);
        else if (w[0] == '"') out.U16(2).U32(uint32_t(w.size() - 2)).Raw(w.substr(1, w.size() - 2));
        else out.U16(1).U32(uint32_t(w.size())).Raw(w);
        ++i;
    }
    return out.s;
}

// The compressed text form, each block stored (deflate without compression).
inline std::string ToCompressedText(const std::string& text) {
    std::string body = text.substr(16);
    imagefiles::Bytes out;
    out.Raw("xof 0303tzip0032").U32(uint32_t(text.size()));
    for (size_t pos = 0; pos < body.size(); pos += 1000) {
        std::string part = body.substr(pos, 1000);
        uint32_t n = uint32_t(part.size());
        out.U16(n).U16(n + 7).Raw("CK").U8(1).U16(n).U16(~n & 0xFFFF).Raw(part);
    }
    return out.s;
}

// One MSZIP block holding `part`, deflated after the 32 KiB before it.
inline std::string Deflated(const std::string& part, const std::string& history) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (!history.empty())
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(history.data()), uInt(history.size()));
    std::string out(deflateBound(&z, uLong(part.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data()));
    z.avail_in = uInt(part.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    const size_t written = z.total_out;
    deflateEnd(&z);
    return out.substr(0, written);
}

// The compressed text form, deflated in blocks of 32 KiB: as small as tools write it.
inline std::string Compressed(const std::string& text) {
    constexpr size_t kBlock = 32768;
    const std::string body = text.substr(16);
    imagefiles::Bytes out;
    out.Raw("xof 0303tzip0032").U32(uint32_t(text.size()));
    for (size_t pos = 0; pos < body.size(); pos += kBlock) {
        const std::string part = body.substr(pos, kBlock);
        const size_t back = std::min(pos, kBlock);
        const std::string deflated = Deflated(part, body.substr(pos - back, back));
        out.U16(uint32_t(part.size())).U16(uint32_t(deflated.size() + 2)).Raw("CK").Raw(deflated);
    }
    return out.s;
}

// A mesh of one-digit values, `bytes` long: three vertices and as many triangles as fill it,
// 0.89 tokens a byte.
inline std::string DenseMesh(size_t bytes, size_t* faceCount) {
    const std::string head = "xof 0303txt 0032\nMesh Dense {\n3;\n0;0;0;,1;0;0;,0;1;0;;\n";
    const std::string face = "3;0,1,2;,", tail = "\n}\n";
    const size_t faces = (bytes - head.size() - tail.size() - 12) / face.size();
    std::string text = head + std::to_string(faces) + ";\n";
    text.reserve(bytes);
    for (size_t f = 0; f < faces; ++f) text += face;
    text.back() = ';';
    text += tail;
    text.resize(bytes, ' ');
    *faceCount = faces;
    return text;
}

}  // namespace xfileforms

/*
 * Checks the LZSS codec against streams written by hand, its own output and random bytes. Helpers
 * wrap the raw calls, own the buffers these allocate and return plain strings. As the streams
 * show, a flag byte governs the next eight items, lowest bit first: a set bit is a literal, a
 * clear bit a two-byte match. A match holds the low eight bits of a ring position, then its high
 * four bits and the length minus 3.
 */
#include "engine/core/Lzss.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

// Decodes into a new buffer; the result code and the bytes.
std::pair<int, std::string> Decode(const std::string& code, unsigned length) {
    CLzss lzss;
    // Starts as a non-null address, so the check below proves that a failing Decode sets the
    // pointer to null itself.
    char* output = reinterpret_cast<char*>(1);
    int result = lzss.Decode(code.data(), static_cast<unsigned>(code.size()), &output, length, true);
    // Takes ownership only on success, so the marker address can never reach delete[].
    std::unique_ptr<char[]> owned(result == CLzss::kOk ? output : nullptr);
    if (result != CLzss::kOk) {
        EXPECT_EQ(output, nullptr);
        return {result, {}};
    }
    return {result, std::string(output, length)};
}

std::string Encode(const std::string& data) {
    CLzss lzss;
    char* output = nullptr;
    unsigned codeSize = 0;
    int result = lzss.Encode(data.data(), &output, static_cast<unsigned>(data.size()), &codeSize, true);
    std::unique_ptr<char[]> owned(output);
    if (result != CLzss::kOk) {
        return {};
    }
    return std::string(output, codeSize);
}

std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out) {
        c = static_cast<char>(random() & 0xFF);
    }
    return out;
}

// "ABC", then a copy of 7 from ring position 4078 that overlaps the bytes it produces.
const std::string kAbcStream = Bytes({0x07, 'A', 'B', 'C', 0xEE, 0xF4});

}  // namespace

TEST(Lzss, DecodesKnownStreams) {
    // In the third case flags 0x02 have bit 0 clear, so bytes 00 02 are a match at position 0 of
    // length 2 + 3 = 5; bit 1 is set, so 'x' is a literal. In the fourth, FE F2 means position
    // 0xFFE = 4094 and length 5, which covers 4094, 4095, 0, 1 and 2.
    const struct {
        const char* name;
        std::string code;
        unsigned length;
        std::string expected;
    } cases[] = {
        {"overlapping copy", kAbcStream, 10, "ABCABCABCA"},
        {"ends in the middle of a copy, trailing bytes ignored", kAbcStream + "junk", 8, "ABCABCAB"},
        {"copy from the zeroed ring", Bytes({0x02, 0x00, 0x02, 'x'}), 6, std::string(5, '\0') + "x"},
        {"copy across the ring's end", Bytes({0x00, 0xFE, 0xF2}), 5, std::string(5, '\0')},
        {"second flag byte", Bytes({0xFF, '1', '2', '3', '4', '5', '6', '7', '8', 0x01, '9'}), 9, "123456789"},
    };
    for (const auto& c : cases) {
        auto [result, bytes] = Decode(c.code, c.length);
        EXPECT_EQ(result, CLzss::kOk) << c.name;
        EXPECT_EQ(bytes, c.expected) << c.name;
    }
}

TEST(Lzss, DecodeFailsWhenTheSourceRunsOut) {
    // The stream gives 10 bytes; an eleventh needs the item of flag bit 4, which is clear, but the
    // source has ended.
    EXPECT_EQ(Decode(kAbcStream, 11).first, CLzss::kTruncated);   // match needs two more bytes
    EXPECT_EQ(Decode(Bytes({0x00, 0x05}), 3).first, CLzss::kTruncated);  // half a match
    EXPECT_EQ(Decode(Bytes({0x01}), 1).first, CLzss::kTruncated);  // flags without the literal
    EXPECT_EQ(Decode("", 1).first, CLzss::kTruncated);
    EXPECT_EQ(Decode(kAbcStream, 0).first, CLzss::kFailed);
}

TEST(Lzss, DecodeIntoAGivenBuffer) {
    CLzss lzss;
    // Eleven dots and a terminator: decoding 10 bytes must leave the last dot, and the buffer
    // still reads as a C string.
    char buffer[12] = "...........";
    char* output = buffer;
    EXPECT_EQ(lzss.Decode(kAbcStream.data(), 6, &output, 10, false), CLzss::kOk);
    EXPECT_EQ(output, buffer);
    EXPECT_EQ(std::string(buffer), "ABCABCABCA.");
}

TEST(Lzss, EncodeRoundTrips) {
    std::string text;
    for (int i = 0; i < 400; ++i) {
        text += "Unit " + std::to_string(i % 17) + " : MapMode05.tga\r\n";
    }
    std::string picture;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            picture += std::string{static_cast<char>(x / 16), static_cast<char>(y), 0x40, '\xFF'};
        }
    }
    // The shortest input has 17 bytes, one more than the length refused below, which also keeps
    // size() - 8 from wrapping. The last input repeats one 3000-byte random block by reusing its
    // seed; the 4096-byte ring still holds the first copy when the second is coded.
    const std::string inputs[] = {
        std::string(17, 'a'),
        std::string(100000, '\0'),
        text,
        picture,
        RandomBytes(3000, 1) + RandomBytes(3000, 1) + std::string(5000, 'z'),
    };
    for (const std::string& input : inputs) {
        std::string code = Encode(input);
        ASSERT_FALSE(code.empty()) << input.size();
        EXPECT_LT(code.size(), input.size() - 8);
        auto [result, bytes] = Decode(code, static_cast<unsigned>(input.size()));
        EXPECT_EQ(result, CLzss::kOk);
        // Compared as a bool, so a failure reports the size instead of printing up to 262144
        // bytes.
        EXPECT_TRUE(bytes == input) << "size " << input.size();
    }
    // One object may encode and decode again and again.
    CLzss lzss;
    for (const std::string& input : inputs) {
        char* output = nullptr;
        unsigned codeSize = 0;
        ASSERT_EQ(lzss.Encode(input.data(), &output, static_cast<unsigned>(input.size()), &codeSize, true), 0);
        std::unique_ptr<char[]> code(output);
        // Nothing is written past the length asked for.
        std::string decoded(input.size() + 32, '#');
        char* target = decoded.data();
        EXPECT_EQ(lzss.Decode(code.get(), codeSize, &target, static_cast<unsigned>(input.size()), false), 0);
        EXPECT_TRUE(decoded.substr(0, input.size()) == input);
        EXPECT_EQ(decoded.substr(input.size()), std::string(32, '#'));
    }
}

TEST(Lzss, EncodeRefusesShortAndIncompressibleInput) {
    CLzss lzss;
    char* output = reinterpret_cast<char*>(1);
    // A marker value: both refusals must leave the size alone although they null the output.
    unsigned codeSize = 1234;
    std::string sixteen(16, 'a');
    EXPECT_EQ(lzss.Encode(sixteen.data(), &output, 16, &codeSize, true), CLzss::kFailed);
    EXPECT_EQ(output, nullptr);
    std::string noise = RandomBytes(5000, 7);
    output = reinterpret_cast<char*>(1);
    EXPECT_EQ(lzss.Encode(noise.data(), &output, 5000, &codeSize, true), CLzss::kFailed);
    EXPECT_EQ(output, nullptr);
    EXPECT_EQ(codeSize, 1234u);
    // Counting only gives the same size as coding.
    std::string zeros(1000, '\0');
    EXPECT_EQ(lzss.Encode(zeros.data(), nullptr, 1000, &codeSize, false), CLzss::kOk);
    EXPECT_EQ(codeSize, Encode(zeros).size());
}

TEST(Lzss, CountedPointerForms) {
    CLzss lzss;
    CCountedPtr<char> fresh;
    ASSERT_EQ(lzss.DecodeToPtr(kAbcStream.data(), 6, fresh, 10), CLzss::kOk);
    EXPECT_EQ(fresh.GetCount(), 10u);
    EXPECT_EQ(fresh.GetElementSize(), 1u);
    EXPECT_EQ(std::string(fresh.Get(), 10), "ABCABCABCA");
    EXPECT_THROW(fresh.GetAt(10), CIndexOutOfBoundsException);

    // Nine elements are one short of the 10 asked for, so DecodeToPtr must throw. The pointer
    // without a buffer above gets one of the right size instead.
    CCountedPtr<char> small;
    small.Reset(new char[9], true, 9, true);
    EXPECT_THROW(lzss.DecodeToPtr(kAbcStream.data(), 6, small, 10), CIndexOutOfBoundsException);

    std::string input(300, 'q');
    unsigned codeSize = 0;
    CCountedPtr<char> code;
    ASSERT_EQ(lzss.EncodeToPtr(input.data(), code, 300, &codeSize), CLzss::kOk);
    EXPECT_EQ(code.GetCount(), codeSize);
    CCountedPtr<char> decoded;
    decoded.Reset(new char[300], true, 300, true);
    ASSERT_EQ(lzss.DecodeToPtr(code.Get(), codeSize, decoded, 300), CLzss::kOk);
    EXPECT_EQ(std::string(decoded.Get(), 300), input);
}

TEST(Lzss, RandomStreamsNeverOverrun) {
    // Any bytes decode within their bounds: either the output fills or the source runs out.
    for (unsigned seed = 0; seed < 200; ++seed) {
        // Code sizes run from 0 to 63 and lengths from 1 to 598. The length is never 0, so kFailed
        // is not an accepted result here.
        std::string code = RandomBytes(seed % 64, seed);
        int result = Decode(code, 1 + seed * 3).first;
        EXPECT_TRUE(result == CLzss::kOk || result == CLzss::kTruncated);
    }
}

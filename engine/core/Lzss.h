#pragma once
// LZSS with a 4096-byte ring (initially zero, first write at 4078) and matches of 3 to 18
// bytes. A stream is groups of one flag byte (bits used low first, 1 = literal) and eight
// items: a literal byte, or a match b0 = position & 0xFF, b1 = (position >> 4 & 0xF0) |
// (length - 3).
#include "engine/core/Codec.h"

#include <cstdint>

class CLzss : public CCodec {
public:
    static constexpr unsigned kRingSize = 4096;
    static constexpr unsigned kMaxMatch = 18;
    static constexpr unsigned kMinMatch = 3;
    static constexpr unsigned kFirstPosition = kRingSize - kMaxMatch;

    // Decode and Encode results.
    static constexpr int kOk = 0;
    static constexpr int kFailed = 1;     // empty output, or the code would not be smaller
    static constexpr int kTruncated = 2;  // the source ran out before the output was complete

    CLzss() = default;

    int DecodeToPtr(const char* source, unsigned sourceSize, CCountedPtr<char>& output,
                    unsigned length) override;

    // Decodes sourceSize bytes into length bytes. With allocate set, *output receives a new
    // buffer of length bytes (array delete), cleared again on failure; otherwise the
    // buffer at *output (at least length bytes) is written. Trailing source bytes are ignored.
    int Decode(const char* source, unsigned sourceSize, char** output, unsigned length,
               bool allocate) override;

    int EncodeToPtr(const char* source, CCountedPtr<char>& output, unsigned length,
                    unsigned* codeSize) override;

    // Encodes length bytes. Succeeds only for more than 16 bytes whose code is smaller than
    // length - 8 bytes; *codeSize is then the code's size. With allocate set, *output
    // receives a new buffer of length - 8 bytes (array delete) holding the code; without it
    // only *codeSize is computed.
    int Encode(const char* source, char** output, unsigned length, unsigned* codeSize,
               bool allocate) override;

private:
    // The ring and the encoder's search trees, and the loops over them. A plain record rather
    // than members of the codec: the undefined-behaviour checker tests the dynamic type at
    // every member access of a polymorphic object, which made the tree walk several times
    // slower in the checked builds.
    struct Window {
        static constexpr uint16_t kNone = kRingSize;

        int DecodeBytes(const unsigned char* source, unsigned sourceSize, unsigned char* output,
                        unsigned length);
        // Encodes into output (may be null: count only); false once the code reaches limit
        // bytes.
        bool EncodeBytes(const unsigned char* source, unsigned length, unsigned char* output,
                         unsigned limit, unsigned& codeSize);
        void InitTrees();
        void InsertNode(unsigned r);
        void DeleteNode(unsigned p);

        unsigned char ring[kRingSize + kMaxMatch - 1] = {};
        uint16_t left[kRingSize + 1] = {};
        uint16_t right[kRingSize + 257] = {};  // the last 256 are the roots, one per first byte
        uint16_t parent[kRingSize + 1] = {};
        unsigned matchPosition = 0;
        unsigned matchLength = 0;
    };

    Window m_window;
};

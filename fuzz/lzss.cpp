// LZSS: damaged code decodes or fails without touching memory outside the output, and every
// input that encodes decodes back to itself.
//
// Input: u16 output length (little-endian), then the code to decode; the whole input is also
// encoded and decoded again.
#include "engine/core/Lzss.h"
#include "fuzz/support/FuzzFolder.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void DecodeDamaged(CLzss& lzss, const uint8_t* data, size_t size) {
    if (size < 2) {
        return;
    }
    const unsigned length = data[0] | (data[1] << 8);
    const char* code = reinterpret_cast<const char*>(data + 2);
    const unsigned codeSize = static_cast<unsigned>(size - 2);
    char* output = nullptr;
    const int allocated = lzss.Decode(code, codeSize, &output, length, true);
    std::unique_ptr<char[]> owned(output);
    FUZZ_CHECK((allocated == CLzss::kOk) == (output != nullptr));

    // Into a caller's buffer of exactly length bytes: the same result and bytes.
    std::vector<char> buffer(length);
    char* into = buffer.data();
    const int direct = lzss.Decode(code, codeSize, &into, length, false);
    FUZZ_CHECK(direct == allocated || length == 0);
    if (allocated == CLzss::kOk) {
        FUZZ_CHECK(std::memcmp(buffer.data(), output, length) == 0);
    }
}

void RoundTrip(CLzss& lzss, const uint8_t* data, size_t size) {
    const char* source = reinterpret_cast<const char*>(data);
    const unsigned length = static_cast<unsigned>(size);
    unsigned counted = 0;
    const int countOnly = lzss.Encode(source, nullptr, length, &counted, false);
    char* code = nullptr;
    unsigned codeSize = 0;
    const int encoded = lzss.Encode(source, &code, length, &codeSize, true);
    std::unique_ptr<char[]> owned(code);
    FUZZ_CHECK(countOnly == encoded);
    if (encoded != CLzss::kOk) {
        return;
    }
    FUZZ_CHECK(codeSize == counted && codeSize < length - 8);
    char* decoded = nullptr;
    FUZZ_CHECK(lzss.Decode(code, codeSize, &decoded, length, true) == CLzss::kOk);
    std::unique_ptr<char[]> ownedDecoded(decoded);
    FUZZ_CHECK(std::memcmp(decoded, source, length) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CLzss lzss;
    DecodeDamaged(lzss, data, size);
    RoundTrip(lzss, data, size);
    return 0;
}

// The data-list tokenizer: every reader keeps the cursor inside the text, whatever the text.
//
// Input: one byte choosing the order of the readers, then the text (cut at its first zero).
#include "engine/core/Tokenizer.h"
#include "fuzz/support/FuzzFolder.h"
#include "platform/encoding/Encoding.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// A step of the walk; false when the reader stood still.
bool Step(unsigned reader, const char** cursor) {
    const char* before = *cursor;
    int value = 0;
    float real = 0.0f;
    switch (reader % 7) {
    case 0:
        SkipKeyword(cursor, SJIS("総数"));
        break;
    case 1:
        SkipKeyword(cursor, ":");
        break;
    case 2:
        SkipBlanks(cursor);
        break;
    case 3:
        ReadInt(cursor, &value);
        break;
    case 4:
        ReadParenInt(cursor, &value);
        break;
    case 5:
        ReadFloat(cursor, &real);
        break;
    default: {
        const std::string token = ReadToken(cursor);
        FUZZ_CHECK(token.find_first_of(std::string("\t\n\r\0", 4)) == std::string::npos);
        FUZZ_CHECK(token.size() == static_cast<size_t>(*cursor - before));
        break;
    }
    }
    return *cursor != before;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const unsigned order = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* begin = text.c_str();
    const char* end = begin + std::strlen(begin);
    const char* cursor = begin;
    unsigned stillSteps = 0;
    for (unsigned step = 0; cursor != end && stillSteps < 16; ++step) {
        stillSteps = Step(order + step * (1 + order % 5), &cursor) ? 0 : stillSteps + 1;
        FUZZ_CHECK(cursor >= begin && cursor <= end);
    }
    return 0;
}

/*
 * Reads keywords, numbers and tokens from a text by advancing the caller's cursor. The number
 * readers first call SkipBlanks and give up at the end of the text; ReadInt and ReadParenInt then
 * share ReadSignedDigits. The cursor also moves when a read fails, so a caller that wants to retry
 * must keep its own copy.
 */
#include "engine/core/Tokenizer.h"

#include <cstdint>

namespace {

bool IsFullWidthSpace(const char* p) {
    // The second byte is read only after the first matched 0x81, so the test never looks past the
    // terminating zero.
    return static_cast<unsigned char>(p[0]) == 0x81 && static_cast<unsigned char>(p[1]) == 0x40;
}

bool IsAsciiBlank(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

const char* SkipFullWidthSpaces(const char* p) {
    while (IsFullWidthSpace(p)) {
        p += 2;
    }
    return p;
}

// Sign and digits; value := digits x sign, wrapping as 32-bit arithmetic does.
bool ReadSignedDigits(const char*& p, int* value) {
    uint32_t sign = 1;
    if (*p == '+') {
        ++p;
    } else if (*p == '-') {
        ++p;
        // Minus one as an unsigned factor negates without signed overflow: "-12" gives 12 *
        // 0xFFFFFFFF = 0xFFFFFFF4, which is -12 as an int.
        sign = static_cast<uint32_t>(-1);
    }
    uint32_t number = 0;
    bool digits = false;
    while (IsDigit(*p)) {
        number = number * 10 + static_cast<uint32_t>(*p - '0');
        digits = true;
        ++p;
    }
    *value = static_cast<int>(number * sign);
    return digits;
}

}  // namespace

int SkipKeyword(const char** cursor, const char* keyword) {
    const char* p = *cursor;
    for (; *p != '\0'; ++p) {
        // The comparison starts afresh at each text position, so overlapping beginnings are found:
        // "aab" in "aaab" fails at 0 and matches at 1.
        size_t i = 0;
        while (keyword[i] != '\0' && p[i] == keyword[i]) {
            ++i;
        }
        if (keyword[i] == '\0') {
            *cursor = p + i;
            return 0;
        }
    }
    *cursor = p;
    return 1;
}

int SkipBlanks(const char** cursor) {
    const char* p = SkipFullWidthSpaces(*cursor);
    while (IsAsciiBlank(*p)) {
        // Full-width spaces are skipped again after each ASCII blank, so the two kinds may be
        // mixed in any order.
        p = SkipFullWidthSpaces(p + 1);
    }
    *cursor = p;
    return *p == '\0' ? 1 : 0;
}

int ReadInt(const char** cursor, int* value) {
    if (SkipBlanks(cursor) != 0) {
        return -1;
    }
    return ReadSignedDigits(*cursor, value) ? 0 : 1;
}

int ReadParenInt(const char** cursor, int* value) {
    if (SkipBlanks(cursor) != 0) {
        return -1;
    }
    if (**cursor != '(') {
        return 3;
    }
    ++*cursor;
    // The digit result waits until the closing parenthesis is checked, so a missing one gives 3
    // even without digits, while "()" stores 0, moves past both and gives 1.
    bool digits = ReadSignedDigits(*cursor, value);
    if (**cursor != ')') {
        return 3;
    }
    ++*cursor;
    return digits ? 0 : 1;
}

int ReadFloat(const char** cursor, float* value) {
    if (SkipBlanks(cursor) != 0) {
        return -1;
    }
    const char*& p = *cursor;
    float sign = 1.0f;
    if (*p == '+') {
        ++p;
    } else if (*p == '-') {
        ++p;
        sign = -1.0f;
    }
    // The integer part is rounded to single precision after each digit; the fraction is summed
    // in extended precision with single-precision 0.1 weights.
    float number = 0.0f;
    bool digits = false;
    while (IsDigit(*p)) {
        number = static_cast<float>(static_cast<long double>(number) * 10.0L + (*p - '0'));
        digits = true;
        ++p;
    }
    long double fraction = 0.0L;
    if (*p == '.') {
        ++p;
        const long double tenth = 0.1f;
        long double weight = tenth;
        while (IsDigit(*p)) {
            fraction += (*p - '0') * weight;
            weight *= tenth;
            ++p;
        }
    }
    *value = static_cast<float>((number + fraction) * sign);
    // Only digits before the point count: ".5" stores 0.5 yet returns 1.
    return digits ? 0 : 1;
}

std::string ReadToken(const char** cursor) {
    const char* start = *cursor;
    const char* p = start;
    // A space does not end a token, so names may contain spaces.
    while (*p != '\0' && *p != '\t' && *p != '\n' && *p != '\r') {
        ++p;
    }
    *cursor = p;
    return std::string(start, p);
}

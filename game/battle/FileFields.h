#pragma once
// Field visitors for the battle's data files. A record lists its fields once, in file order,
// in a template taking a visitor; CFileOut appends them, CFileIn reads them back. Every field
// is little-endian and unaligned; texts are fixed-size blocks.
#include "engine/core/Vector3.h"
#include "game/data/ByteCodec.h"
#include "game/shell/GameFile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

class CFileOut {
public:
    explicit CFileOut(CByteWriter& out) : m_out(out) {}

    template <size_t N>
    void Text(const char (&field)[N]) { m_out.Bytes(field, N); }
    template <size_t N>
    void Raw(const unsigned char (&field)[N]) { m_out.Bytes(field, N); }
    void I32(int32_t value) { m_out.I32(value); }
    void U32(uint32_t value) { m_out.U32(value); }
    void U8(uint8_t value) { m_out.Bytes(&value, 1); }
    void F32(float value) { m_out.F32(value); }
    void FiniteF32(float value) { m_out.F32(value); }
    void Vec3(const CVector3& value) {
        m_out.F32(value.x);
        m_out.F32(value.y);
        m_out.F32(value.z);
    }

private:
    CByteWriter& m_out;
};

// Once a read runs short the reader stays failed and later fields keep their values.
class CFileIn {
public:
    explicit CFileIn(CByteReader& in) : m_in(in) {}

    // A text field is kept byte for byte, whatever follows its end (or when it has none):
    // read it through FieldText.
    template <size_t N>
    void Text(char (&field)[N]) { m_in.Bytes(field, N); }
    template <size_t N>
    void Raw(unsigned char (&field)[N]) { m_in.Bytes(field, N); }
    void I32(int32_t& value) { m_in.I32(value); }
    void U32(uint32_t& value) { m_in.U32(value); }
    void U8(uint8_t& value) { m_in.Bytes(&value, 1); }
    void F32(float& value) { m_in.F32(value); }
    // A coordinate, size or setting: a value that is not a finite number makes the file damaged.
    void FiniteF32(float& value) {
        m_in.F32(value);
        if (m_in.Ok() && !std::isfinite(value)) {
            m_in.Fail();
        }
    }
    // A position, read as it is: what is made there checks it.
    void Vec3(CVector3& value) {
        F32(value.x);
        F32(value.y);
        F32(value.z);
    }

    // No bound on a count but the bytes its records take: memory follows what the file holds.
    static constexpr int32_t kAnyCount = std::numeric_limits<int32_t>::max();

    // Checks a count of records of recordBytes each: false (and the reader failed) when it is
    // negative, above maxCount or promises more records than the bytes left hold.
    bool Fits(int32_t count, int32_t maxCount, size_t recordBytes) {
        if (count < 0 || count > maxCount || static_cast<size_t>(count) > m_in.Remaining() / recordBytes) {
            m_in.Fail();
        }
        return m_in.Ok();
    }
    // A count that must fit as above.
    bool Count(int32_t& count, int32_t maxCount, size_t recordBytes) {
        m_in.I32(count);
        return m_in.Ok() && Fits(count, maxCount, recordBytes);
    }
    bool Ok() const { return m_in.Ok(); }
    void Fail() { m_in.Fail(); }

private:
    CByteReader& m_in;
};

// The text of a fixed field read from a file: up to its first NUL, or the whole field when it
// has none.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Fills a fixed text field: the text cut to fit, the rest zero.
template <size_t N>
void CopyText(char (&field)[N], std::string_view text) {
    std::memset(field, 0, N);
    if (!text.empty()) {
        std::memcpy(field, text.data(), std::min(text.size(), N - 1));
    }
}

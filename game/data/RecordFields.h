#pragma once
// Field visitors that carry list records to and from their file form. Each record type lists
// its fields in file order once (its traits' Fields function, with a label per field); the
// writer and the reader below walk that list.
#include "game/data/ByteCodec.h"
#include "game/data/ListKey.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Appends every field in its file width.
class CFieldWriter {
public:
    explicit CFieldWriter(CByteWriter& out) : m_out(out) {}

    template <size_t N>
    void Text(const char*, const char (&field)[N]) { m_out.Bytes(field, N); }
    template <size_t N>
    void Raw(const char*, const unsigned char (&field)[N]) { m_out.Bytes(field, N); }
    void Int(const char*, int32_t value) { m_out.I32(value); }
    void Real(const char*, float value) { m_out.F32(value); }
    template <class K>
    void Key(const char*, const K& key) {
        m_out.I32(key.Country);
        m_out.I32(key.Type);
        m_out.I32(key.Reg);
    }
    // u32 count, then 12 bytes per key.
    void Keys(const char* label, const std::vector<UnitKey>& keys) {
        m_out.U32(static_cast<uint32_t>(keys.size()));
        for (const UnitKey& key : keys) {
            Key(label, key);
        }
    }

private:
    CByteWriter& m_out;
};

// Reads every field in its file width; once a read runs short the reader stays failed.
class CFieldReader {
public:
    explicit CFieldReader(CByteReader& in) : m_in(in) {}

    // Texts always end within their field, also when a damaged file leaves one unterminated.
    template <size_t N>
    void Text(const char*, char (&field)[N]) {
        if (m_in.Bytes(field, N)) {
            field[N - 1] = '\0';
        }
    }
    template <size_t N>
    void Raw(const char*, unsigned char (&field)[N]) { m_in.Bytes(field, N); }
    void Int(const char*, int32_t& value) { m_in.I32(value); }
    void Real(const char*, float& value) { m_in.F32(value); }
    template <class K>
    void Key(const char*, K& key) {
        m_in.I32(key.Country);
        m_in.I32(key.Type);
        m_in.I32(key.Reg);
    }
    // The count is checked against the bytes left before anything is allocated.
    void Keys(const char* label, std::vector<UnitKey>& keys) {
        uint32_t count = 0;
        if (!m_in.U32(count)) {
            return;
        }
        if (count > m_in.Remaining() / kKeyBytes) {
            m_in.FailWanting(uint64_t{count} * kKeyBytes);
            return;
        }
        keys.resize(count);
        for (UnitKey& key : keys) {
            Key(label, key);
        }
    }

private:
    static constexpr size_t kKeyBytes = 12;
    CByteReader& m_in;
};

// Visits a record's text fields only: onText(label, field, size) for each, in file order.
template <class OnText>
struct CTextFieldVisitor {
    OnText onText;
    template <size_t N>
    void Text(const char* label, char (&field)[N]) { onText(label, field, N); }
    template <size_t N>
    void Text(const char* label, const char (&field)[N]) { onText(label, const_cast<char*>(field), N); }
    template <size_t N>
    void Raw(const char*, const unsigned char (&)[N]) {}
    void Int(const char*, int32_t) {}
    void Real(const char*, float) {}
    template <class K>
    void Key(const char*, const K&) {}
    void Keys(const char*, const std::vector<UnitKey>&) {}
};

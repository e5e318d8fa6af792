#pragma once
// Bounds-checked little-endian reading of a byte range. A read past the end sets the
// failure flag and yields zeros; callers check Ok() once after a group of reads.
#include <cstddef>
#include <cstdint>

namespace d3dx {

class ByteReader {
public:
    ByteReader(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}

    bool Ok() const { return m_ok; }
    size_t Position() const { return m_pos; }
    size_t Size() const { return m_size; }
    size_t Remaining() const { return m_pos <= m_size ? m_size - m_pos : 0; }
    bool Has(size_t count) const { return m_ok && count <= Remaining(); }

    uint8_t U8() { return Has(1) ? m_data[m_pos++] : Fail(); }
    uint16_t U16() {
        uint16_t lo = U8();
        return uint16_t(lo | (U8() << 8));
    }
    uint32_t U32() {
        uint32_t lo = U16();
        return lo | (uint32_t(U16()) << 16);
    }
    int32_t I32() { return int32_t(U32()); }

    void Skip(size_t count) {
        if (Has(count))
            m_pos += count;
        else
            Fail();
    }
    void Seek(size_t position) {
        if (m_ok && position <= m_size)
            m_pos = position;
        else
            Fail();
    }
    // Pointer to the next count bytes (advancing past them), or null after a failure.
    const uint8_t* Take(size_t count) {
        if (!Has(count)) return Fail(), nullptr;
        const uint8_t* p = m_data + m_pos;
        m_pos += count;
        return p;
    }

private:
    uint8_t Fail() {
        m_ok = false;
        return 0;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace d3dx

/*
 * Turns numbers into little-endian bytes and back. Signed integers and floats go through the
 * unsigned 32-bit form, so byte order is settled in one place for each direction. Each read ends
 * in Bytes, which does the bounds check.
 */
#include "game/data/ByteCodec.h"

#include <bit>
#include <cstring>

void CByteWriter::I32(int32_t value) {
    U32(static_cast<uint32_t>(value));
}

void CByteWriter::U32(uint32_t value) {
    // Lowest byte first whatever the machine: 0x01020304 is stored as 04 03 02 01.
    const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8),
                           static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
    m_bytes.append(bytes, 4);
}

void CByteWriter::F32(float value) {
    U32(std::bit_cast<uint32_t>(value));
}

void CByteWriter::Bytes(const void* data, size_t size) {
    m_bytes.append(static_cast<const char*>(data), size);
}

bool CByteReader::I32(int32_t& value) {
    uint32_t bits = 0;
    if (!U32(bits)) {
        return false;
    }
    value = static_cast<int32_t>(bits);
    return true;
}

bool CByteReader::U32(uint32_t& value) {
    unsigned char bytes[4];
    if (!Bytes(bytes, 4)) {
        return false;
    }
    // The top byte is widened to unsigned first, as shifting it as an int could reach the sign
    // bit.
    value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

bool CByteReader::F32(float& value) {
    uint32_t bits = 0;
    if (!U32(bits)) {
        return false;
    }
    value = std::bit_cast<float>(bits);
    return true;
}

void CByteReader::FailWanting(uint64_t size) {
    // Only the first failure sets the wanted size: a 4-byte read at position 8 of 10 gives 12, and
    // later reads leave that alone.
    if (m_ok) {
        m_wanted = m_position + size;
    }
    m_ok = false;
}

bool CByteReader::Bytes(void* out, size_t size) {
    // Comparing with what remains avoids adding size to the position, which could overflow. On
    // failure neither out nor the position changes.
    if (!m_ok || size > Remaining()) {
        FailWanting(size);
        return false;
    }
    std::memcpy(out, m_bytes.data() + m_position, size);
    m_position += size;
    return true;
}

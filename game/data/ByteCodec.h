#pragma once
// Little-endian byte codecs for the list files: a writer that appends fields and a reader that
// never reads past the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CByteWriter {
public:
    void I32(int32_t value);
    void U32(uint32_t value);
    void F32(float value);
    void Bytes(const void* data, size_t size);

    const std::string& Data() const { return m_bytes; }

private:
    std::string m_bytes;
};

class CByteReader {
public:
    explicit CByteReader(std::string_view bytes) : m_bytes(bytes) {}

    // Each read fails (and leaves the reader failed) when fewer bytes remain than it needs.
    // Wanted then tells how many bytes from the start would have let it go on.
    bool I32(int32_t& value);
    bool U32(uint32_t& value);
    bool F32(float& value);
    bool Bytes(void* out, size_t size);

    size_t Remaining() const { return m_bytes.size() - m_position; }
    bool Ok() const { return m_ok; }
    void Fail() { m_ok = false; }
    // Fails for want of size more bytes from here (a count that more bytes might hold).
    void FailWanting(uint64_t size);
    // The bytes from the start that the failed read wanted; 0 while none did.
    uint64_t Wanted() const { return m_wanted; }

private:
    std::string_view m_bytes;
    size_t m_position = 0;
    bool m_ok = true;
    uint64_t m_wanted = 0;
};

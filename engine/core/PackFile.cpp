/*
 * Reads named, compressed entries out of one archive file. Both ways of opening drop the former
 * pack, then share ReadOpened, which measures the file and loads the directory into memory. The
 * file stays open afterwards, because Read looks the name up in that directory and fetches the
 * stored bytes on demand. Sizes and offsets from the file are checked against its real length
 * before they are used.
 */
#include "engine/core/PackFile.h"

#include "engine/core/Lzss.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

uint32_t LoadU32(const unsigned char* p) {
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would overflow when moved up 24 bits.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool ReadExactly(FILE* file, void* buffer, size_t size) {
    return std::fread(buffer, 1, size, file) == size;
}

}  // namespace

CPackFile::CPackFile() = default;

CPackFile::~CPackFile() { Clear(); }

void CPackFile::Clear() {
    m_entries.clear();
    m_file.reset();
    m_fileSize = 0;
    m_name[0] = '\0';
}

bool CPackFile::Open(const char* path) {
    Clear();
    // Equality is refused too, because the copy needs room for its terminator: the longest path is
    // 259 bytes.
    if (path == nullptr || std::strlen(path) >= kPathSize) {
        return false;
    }
    std::strcpy(m_name, path);
    if (char* dot = std::strrchr(m_name, '.')) {
        *dot = '\0';
    }
    m_file.reset(platform::OpenGameFile(path, "rb"));
    return ReadOpened();
}

bool CPackFile::OpenNative(const std::filesystem::path& file) {
    Clear();
    m_file.reset(std::fopen(file.c_str(), "rb"));
    return ReadOpened();
}

bool CPackFile::ReadOpened() {
    if (!m_file) {
        return false;
    }
    unsigned char header[kHeaderSize];
    if (std::fseek(m_file.get(), 0, SEEK_END) != 0) {
        return false;
    }
    long end = std::ftell(m_file.get());
    if (end < 0 || std::fseek(m_file.get(), 0, SEEK_SET) != 0 ||
        !ReadExactly(m_file.get(), header, sizeof header)) {
        return false;
    }
    m_fileSize = static_cast<uint64_t>(end);
    return ReadDirectory(m_fileSize, LoadU32(header + 4));
}

// A count beyond the file gives the entries the file holds.
bool CPackFile::ReadDirectory(uint64_t fileSize, uint32_t count) {
    // The subtraction cannot wrap, as a whole header has been read by now. In a 600-byte file a
    // count of 5 becomes (600 - 8) / 268 = 2, which also bounds the allocation below.
    count = static_cast<uint32_t>(std::min<uint64_t>(count, (fileSize - kHeaderSize) / kEntrySize));
    m_entries.resize(count);
    for (Entry& entry : m_entries) {
        unsigned char record[kEntrySize];
        if (!ReadExactly(m_file.get(), record, sizeof record)) {
            m_entries.clear();
            return false;
        }
        std::memcpy(entry.name, record, kNameSize);
        // A name filling all 256 bytes loses its last one, so that Find always compares a
        // terminated string.
        entry.name[kNameSize - 1] = '\0';
        entry.offset = LoadU32(record + 256);
        entry.decodedSize = LoadU32(record + 260);
        entry.storedSize = LoadU32(record + 264);
    }
    return true;
}

const CPackFile::Entry* CPackFile::Find(const char* name) const {
    for (const Entry& entry : m_entries) {
        if (platform::EqualsIgnoreCaseCp932(entry.name, name)) {
            return &entry;
        }
    }
    return nullptr;
}

bool CPackFile::Read(const char* name, char** data, unsigned* size) {
    if (!m_file || name == nullptr || data == nullptr || size == nullptr) {
        return false;
    }
    const Entry* entry = Find(name);
    // The offset must lie inside the file, or the subtraction that yields the bytes present would
    // wrap.
    if (entry == nullptr || entry->decodedSize == 0 || entry->offset >= m_fileSize) {
        return false;
    }
    // A stored size that reaches past the end of the file gives the bytes the file holds; the
    // entry decodes when its stream ends within them.
    const uint32_t present =
        static_cast<uint32_t>(std::min<uint64_t>(entry->storedSize, m_fileSize - entry->offset));
    // The product is taken in 64 bits so that it cannot overflow. With 100 bytes present, up to
    // 900 decoded bytes are accepted; with none present, any entry is refused, since its decoded
    // size is at least 1.
    if (entry->decodedSize > kMaxDecodedSize || entry->decodedSize > uint64_t{present} * kMostDecodedPerStoredByte) {
        return false;
    }
    std::unique_ptr<char[]> stored(new char[present]);
    if (std::fseek(m_file.get(), static_cast<long>(entry->offset), SEEK_SET) != 0 ||
        !ReadExactly(m_file.get(), stored.get(), present)) {
        return false;
    }
    char* decoded = nullptr;
    auto lzss = std::make_unique<CLzss>();
    if (lzss->Decode(stored.get(), present, &decoded, entry->decodedSize, true) != CLzss::kOk) {
        return false;
    }
    *data = decoded;
    *size = entry->decodedSize;
    return true;
}

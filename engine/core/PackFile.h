#pragma once
// A pack file: a directory of named entries, each stored as an LZSS stream.
//
// Layout (little-endian): u32 header word (not interpreted), u32 entry count n, n entries of
// 268 bytes {char name[256] (CP932, zero-terminated), u32 offset of the stored data,
// u32 decoded size, u32 stored size}; the stored data anywhere in the file.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/d3dx/TextureFunctions.h"

class CPackFile {
public:
    static constexpr unsigned kNameSize = 256;
    static constexpr unsigned kEntrySize = 268;
    static constexpr unsigned kHeaderSize = 8;
    static constexpr unsigned kPathSize = 260;
    // The most one entry's stored data can decode to per stored byte: a flag byte and eight
    // two-byte matches (17 bytes) give 8 x 18 bytes. A larger decoded size cannot be reached
    // and is taken for damage before anything is allocated.
    static constexpr uint32_t kMostDecodedPerStoredByte = 9;
    // The largest entry decoded from a pack, or put in one by the pack writer and the pack tool:
    // entries are image files, and this is the largest image file the texture functions read.
    static constexpr uint32_t kMaxDecodedSize = static_cast<uint32_t>(d3dx::kMaxImageFileBytes);
    static_assert(kMaxDecodedSize == d3dx::kMaxImageFileBytes);

    struct Entry {
        char name[kNameSize];
        uint32_t offset;
        uint32_t decodedSize;
        uint32_t storedSize;
    };

    CPackFile();
    virtual ~CPackFile();
    CPackFile(const CPackFile&) = delete;
    CPackFile& operator=(const CPackFile&) = delete;

    // Opens the pack at a game path (see platform/files/GamePath.h) and reads its directory:
    // the entries the file holds, up to its count. False when the path is too long or the file
    // cannot be opened or holds no header.
    bool Open(const char* path);
    // Open for a file named by a native path (a tool's pack, whatever the bytes of its name).
    // Its name (GetName) is empty.
    bool OpenNative(const std::filesystem::path& file);

    // Decodes the first entry whose name matches without regard to case into a new buffer
    // (*data, array delete) of *size bytes. False, with *data and *size untouched, for an
    // unknown name or an entry whose data is missing or damaged or decodes past kMaxDecodedSize.
    bool Read(const char* name, char** data, unsigned* size);

    // The path given to Open without its extension (from the last ".").
    const char* GetName() const { return m_name; }
    unsigned GetCount() const { return static_cast<unsigned>(m_entries.size()); }
    const Entry& GetEntry(unsigned index) const { return m_entries.at(index); }

private:
    struct FileCloser {
        void operator()(FILE* file) const { std::fclose(file); }
    };

    void Clear();
    bool ReadOpened();
    bool ReadDirectory(uint64_t fileSize, uint32_t count);
    const Entry* Find(const char* name) const;

    std::vector<Entry> m_entries;  // file order
    std::unique_ptr<FILE, FileCloser> m_file;
    uint64_t m_fileSize = 0;
    char m_name[kPathSize] = {};
};

#pragma once
// Builds pack files that CPackFile reads: entries are LZSS-coded in the order they are added,
// and their data follows the directory.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CPackWriter {
public:
    // Adds an entry. False when the name is empty, holds a zero byte or does not fit in 255
    // bytes, or the data is empty or larger than CPackFile::kMaxDecodedSize.
    bool AddEntry(std::string_view cp932Name, std::string_view data);

    // The whole pack file; empty when it would not fit in 32-bit offsets.
    std::string Build() const;

    // Writes the pack to path, replacing an existing plain file only once the new one is
    // complete; why (when given) is set to the reason of a failure.
    bool Write(const std::filesystem::path& path, std::string* why = nullptr) const;

private:
    struct Entry {
        std::string name;
        uint32_t decodedSize;
        std::string code;
    };

    // An LZSS stream of literals only, for data the encoder cannot shrink.
    static std::string StoreLiterals(std::string_view data);

    std::vector<Entry> m_entries;
};

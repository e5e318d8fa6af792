// Packs: a damaged pack opens or fails, and each entry reads or fails, without reading outside
// what the file holds; packs the writer builds read back entry for entry.
//
// Input: the pack file itself. The same bytes are also read as entries to write,
// {u8 name length, name, u16 data length (little-endian), data} repeated.
#include "engine/core/PackFile.h"
#include "engine/core/PackWriter.h"
#include "fuzz/support/FuzzFolder.h"
#include "platform/encoding/Encoding.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The entry a read by `name` finds: the first of that name without regard to case.
const CPackFile::Entry& FirstNamed(const CPackFile& pack, const char* name) {
    unsigned i = 0;
    while (!platform::EqualsIgnoreCaseCp932(pack.GetEntry(i).name, name)) {
        ++i;
    }
    return pack.GetEntry(i);
}

void ReadDamaged(std::string_view bytes) {
    FuzzFolder().Write("damaged.pak", bytes);
    CPackFile pack;
    if (!pack.Open("damaged.pak")) {
        FUZZ_CHECK(pack.GetCount() == 0);
        return;
    }
    for (unsigned i = 0; i < pack.GetCount(); ++i) {
        const CPackFile::Entry& entry = pack.GetEntry(i);
        FUZZ_CHECK(std::memchr(entry.name, '\0', sizeof entry.name) != nullptr);
        char* data = nullptr;
        unsigned size = 0;
        if (pack.Read(entry.name, &data, &size)) {
            std::unique_ptr<char[]> owned(data);
            const CPackFile::Entry& found = FirstNamed(pack, entry.name);
            FUZZ_CHECK(size > 0 && size <= CPackFile::kMaxDecodedSize &&
                       size <= uint64_t{found.storedSize} * CPackFile::kMostDecodedPerStoredByte);
        }
    }
}

// {name, data} pairs read from the input; stops at the first one that does not fit.
std::vector<std::pair<std::string, std::string>> EntriesOf(std::string_view bytes) {
    std::vector<std::pair<std::string, std::string>> entries;
    while (bytes.size() >= 1) {
        const size_t nameSize = static_cast<uint8_t>(bytes[0]);
        if (bytes.size() < 1 + nameSize + 2) {
            break;
        }
        std::string name(bytes.substr(1, nameSize));
        const size_t dataSize = static_cast<uint8_t>(bytes[1 + nameSize]) | static_cast<uint8_t>(bytes[2 + nameSize]) << 8;
        bytes.remove_prefix(3 + nameSize);
        if (bytes.size() < dataSize) {
            break;
        }
        entries.emplace_back(std::move(name), std::string(bytes.substr(0, dataSize)));
        bytes.remove_prefix(dataSize);
    }
    return entries;
}

void WriteAndReadBack(std::string_view bytes) {
    std::vector<std::pair<std::string, std::string>> added;
    CPackWriter writer;
    for (auto& entry : EntriesOf(bytes)) {
        const bool valid = !entry.first.empty() && entry.first.size() < CPackFile::kNameSize &&
                           entry.first.find('\0') == std::string::npos && !entry.second.empty();
        FUZZ_CHECK(writer.AddEntry(entry.first, entry.second) == valid);
        if (valid) {
            added.push_back(std::move(entry));
        }
    }
    if (added.empty()) {
        return;
    }
    FUZZ_CHECK(writer.Write(FuzzFolder().Path() / "written.pak"));
    CPackFile pack;
    FUZZ_CHECK(pack.Open("written.pak"));
    FUZZ_CHECK(pack.GetCount() == added.size());
    for (const auto& [name, data] : added) {
        // The reader finds the first entry of a name without regard to case.
        const std::string* expected = nullptr;
        for (const auto& other : added) {
            if (platform::EqualsIgnoreCaseCp932(other.first, name)) {
                expected = &other.second;
                break;
            }
        }
        char* read = nullptr;
        unsigned size = 0;
        FUZZ_CHECK(pack.Read(name.c_str(), &read, &size));
        std::unique_ptr<char[]> owned(read);
        FUZZ_CHECK(std::string_view(read, size) == *expected);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ReadDamaged(bytes);
    WriteAndReadBack(bytes);
    return 0;
}

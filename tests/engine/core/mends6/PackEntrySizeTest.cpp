// A pack entry decodes to the size its directory gives whenever its stored stream reaches it,
// however large; a size the stored bytes could never reach is refused before anything is
// allocated for it, and a stream that ends early fails as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/PackFile.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace {

void PutU32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (8 * i));
}

// A stream of groups of eight longest matches (18 bytes each) of the ring's first zeros.
std::string ZeroMatches(size_t groups) {
    std::string group(1, '\0');
    for (int i = 0; i < 8; ++i) group += std::string("\x00\x0F", 2);
    std::string out;
    out.reserve(groups * group.size());
    for (size_t g = 0; g < groups; ++g) out += group;
    return out;
}

// A pack of one entry "big.tga" with the stored stream and the decoded size given.
std::string OneEntryPack(const std::string& stored, uint32_t decoded) {
    std::string bytes(CPackFile::kHeaderSize + CPackFile::kEntrySize, '\0');
    PutU32(bytes, 4, 1);
    std::copy_n("big.tga", 7, bytes.begin() + CPackFile::kHeaderSize);
    PutU32(bytes, CPackFile::kHeaderSize + 256, uint32_t(bytes.size()));
    PutU32(bytes, CPackFile::kHeaderSize + 260, decoded);
    PutU32(bytes, CPackFile::kHeaderSize + 264, uint32_t(stored.size()));
    return bytes + stored;
}

TEST(PackEntrySizeTest, EntriesDecodeToTheirSizeWhereverTheirStreamReachesIt) {
    const uint32_t big = (64u << 20) + 1;
    const size_t bigGroups = (big + 143) / 144;
    struct Case {
        const char* name;
        size_t groups;
        uint32_t decoded;
        bool reads;
    } cases[] = {
        {"one group, all it gives", 1, 144, true},
        {"one group, one byte more", 1, 145, false},
        {"one group, at the bound", 1, 17 * CPackFile::kMostDecodedPerStoredByte, false},
        {"one group, past the bound", 1, 17 * CPackFile::kMostDecodedPerStoredByte + 1, false},
        {"past the tools' largest entry", bigGroups, big, true},
        {"past the tools' largest entry, cut short", bigGroups / 2, big, false},
    };
    CTempFolder folder;
    platform::SetProgramFolder(folder.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("Data/Big.dat", OneEntryPack(ZeroMatches(c.groups), c.decoded));
        CPackFile pack;
        ASSERT_TRUE(pack.Open("Data\\Big.dat"));
        char* data = nullptr;
        unsigned size = 0;
        ASSERT_EQ(pack.Read("big.tga", &data, &size), c.reads);
        if (!c.reads) continue;
        std::unique_ptr<char[]> owned(data);
        ASSERT_EQ(size, c.decoded);
        EXPECT_TRUE(std::all_of(data, data + size, [](char b) { return b == 0; }));
    }
    platform::SetProgramFolder({});
}

}  // namespace

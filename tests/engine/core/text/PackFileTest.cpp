/*
 * Tests reading packs that CPackWriter built, that were then damaged byte by byte or field by
 * field, or that were assembled by hand. The usual path is AddEntry, Build, OpenBytes to put the
 * bytes on disk and open them, then ReadEntry to look a name up and decode it. The field helpers
 * and patches rely on the layout: an entry count at byte 4, then fixed-size directory entries with
 * a 256-byte name followed by offset, decoded size and stored size, all little-endian. The fixture
 * points the process-wide program folder at a temporary one, which relative pack paths depend on.
 */
#include "engine/core/PackFile.h"

#include "engine/core/PackWriter.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <memory>
#include <random>

#include <sys/mman.h>

namespace fs = std::filesystem;

namespace {

// In every 97 bytes the first 60 follow a pattern that repeats each 28 bytes and the other 37 are
// random, so streams mix matches and literals. The seed makes the content repeatable.
std::string Picture(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        out[i] = static_cast<char>(i % 97 < 60 ? (i / 4) % 7 : random() & 0xFF);
    }
    return out;
}

// Writes the lowest byte first: 0xFFFFFF00 becomes 00 FF FF FF. The four bytes must already exist,
// since indexing does not grow the string.
void PutU32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * i));
    }
}

uint32_t GetU32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // The unsigned cast matters: a byte of 0x80 or more could otherwise sign-extend and overwrite
    // the higher bytes already gathered.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + size_t(i)]);
    return value;
}

// Offsets of the fields of directory entry i.
size_t EntryAt(unsigned i) { return CPackFile::kHeaderSize + i * CPackFile::kEntrySize; }
size_t OffsetField(unsigned i) { return EntryAt(i) + 256; }
size_t DecodedField(unsigned i) { return EntryAt(i) + 260; }
size_t StoredField(unsigned i) { return EntryAt(i) + 264; }

// A stream of groups of eight longest matches (18 bytes each) of the ring's first zeros.
std::string ZeroMatches(size_t groups) {
    // A zero flag byte announces eight matches. Each is 00 0F, position 0 and length 15 + 3 = 18,
    // so 17 stored bytes decode to 8 * 18 = 144. The ring stays all zero because only zeros are
    // ever written to it. The length 2 is passed explicitly as the literal begins with a NUL.
    std::string group(1, '\0');
    for (int i = 0; i < 8; ++i) group += std::string("\x00\x0F", 2);
    std::string out;
    out.reserve(groups * group.size());
    // Doubles while the result still fits, then adds single groups: for 5 groups it goes 1, 2, 4,
    // 5. At least one group always comes out, so callers ask for one or more.
    out = group;
    while (out.size() * 2 <= groups * group.size()) out += out;
    while (out.size() < groups * group.size()) out += group;
    return out;
}

// Whether size bytes are all zero: the first is, and each equals the next.
bool AllZero(const char* data, size_t size) {
    return size == 0 || (data[0] == 0 && std::memcmp(data, data + 1, size - 1) == 0);
}

// A pack of one entry "big.tga" with the stored stream and the decoded size given.
std::string OneEntryPack(const std::string& stored, uint32_t decoded) {
    // The zero fill also terminates the name. The stream is appended right after the directory, so
    // the size at this point is its offset from the start of the file.
    std::string bytes(CPackFile::kHeaderSize + CPackFile::kEntrySize, '\0');
    PutU32(bytes, 4, 1);
    std::copy_n("big.tga", 7, bytes.begin() + CPackFile::kHeaderSize);
    PutU32(bytes, OffsetField(0), uint32_t(bytes.size()));
    PutU32(bytes, DecodedField(0), decoded);
    PutU32(bytes, StoredField(0), uint32_t(stored.size()));
    return bytes + stored;
}

class PackFileTest : public ::testing::Test {
protected:
    PackFileTest() { platform::SetProgramFolder(m_folder.Path()); }
    ~PackFileTest() override { platform::SetProgramFolder({}); }

    // Writes the pack bytes as Data/Test.dat and opens it.
    bool OpenBytes(CPackFile& pack, const std::string& bytes) {
        m_folder.Write("Data/Test.dat", bytes);
        return pack.Open("Data\\Test.dat");
    }

    // Reads an entry; the bytes, or nothing when Read fails (checking it left its outputs).
    static std::optional<std::string> ReadEntry(CPackFile& pack, const char* name) {
        // Marker values show that a failed Read writes to neither output. After a successful one
        // the caller owns the array and frees it with delete[].
        char* const untouched = reinterpret_cast<char*>(0x1234);
        char* data = untouched;
        unsigned size = 77;
        if (!pack.Read(name, &data, &size)) {
            EXPECT_EQ(data, untouched);
            EXPECT_EQ(size, 77u);
            return std::nullopt;
        }
        std::unique_ptr<char[]> owned(data);
        return std::string(data, size);
    }

    // As a member it is built before the constructor body uses its path and destroyed after the
    // destructor body has reset the program folder.
    CTempFolder m_folder;
};

TEST_F(PackFileTest, RoundTripThroughTheWriter) {
    const std::string picture = Picture(512 * 512 * 4 / 8, 3);
    const std::string noise = Picture(3000, 9).substr(2000);  // mostly random: stored as literals
    // In CP932 the first character ends in byte 0x5C, the code of a backslash, so handling this
    // name byte by byte as a path would split it.
    const std::string hyou = platform::Utf8ToCp932("表示.tga");
    CPackWriter writer;
    ASSERT_TRUE(writer.AddEntry("MapMode05.tga", picture));
    ASSERT_TRUE(writer.AddEntry("tiny.bin", "abc"));
    ASSERT_TRUE(writer.AddEntry(hyou, noise));
    ASSERT_TRUE(writer.AddEntry("mapmode05.TGA", "second of the same name"));
    fs::create_directories(m_folder.Path() / "Data");
    ASSERT_TRUE(writer.Write(m_folder.Path() / "Data" / "Sprite.dat"));

    CPackFile pack;
    // The path differs in case from the file written above and must still find it, while GetName
    // keeps the caller's spelling and drops only the extension.
    ASSERT_TRUE(pack.Open(".\\data\\SPRITE.dat"));
    EXPECT_STREQ(pack.GetName(), ".\\data\\SPRITE");
    ASSERT_EQ(pack.GetCount(), 4u);
    EXPECT_STREQ(pack.GetEntry(2).name, hyou.c_str());
    EXPECT_LT(pack.GetEntry(0).storedSize, picture.size());

    EXPECT_EQ(ReadEntry(pack, "mapmode05.TGA"), picture);  // first of two equal names
    EXPECT_EQ(ReadEntry(pack, "MapMode05.tga"), picture);
    EXPECT_EQ(ReadEntry(pack, "TINY.BIN"), "abc");
    EXPECT_EQ(ReadEntry(pack, SJIS("表示.TGA")), noise);
    EXPECT_EQ(ReadEntry(pack, SJIS("表示.tgb")), std::nullopt);
    EXPECT_EQ(ReadEntry(pack, "missing.tga"), std::nullopt);
    EXPECT_EQ(ReadEntry(pack, ""), std::nullopt);
}

TEST_F(PackFileTest, FullWidthLettersMatchWithoutCase) {
    CPackWriter writer;
    // Case folding has to work on whole double-byte characters: in CP932 the wide capital A is 82
    // 60 and the small one 82 81, which lie 0x21 apart, not 0x20 as in ASCII.
    ASSERT_TRUE(writer.AddEntry(platform::Utf8ToCp932("ＡＢＣ.bmp"), "wide"));
    CPackFile pack;
    ASSERT_TRUE(OpenBytes(pack, writer.Build()));
    EXPECT_EQ(ReadEntry(pack, SJIS("ａｂｃ.BMP")), "wide");
}

TEST_F(PackFileTest, WriterRefusesWhatThePackCannotHold) {
    CPackWriter writer;
    EXPECT_FALSE(writer.AddEntry("", "data"));
    // The name field has 256 bytes and one is for the terminator, so 255 characters are the most
    // an entry can be given.
    EXPECT_FALSE(writer.AddEntry(std::string(256, 'n'), "data"));
    EXPECT_TRUE(writer.AddEntry(std::string(255, 'n'), "data"));
    EXPECT_FALSE(writer.AddEntry(std::string_view("a\0b", 3), "data"));
    EXPECT_FALSE(writer.AddEntry("empty", ""));
}

// A picture past 64 MiB goes into a pack and reads back whole; an entry past the pack's largest
// is refused before any of it is read. The pictures are untouched anonymous pages (zeros that
// take no memory).
TEST_F(PackFileTest, WriterTakesLargePicturesAndRefusesPastItsLargestEntry) {
    struct Case {
        const char* name;
        size_t size;
        bool taken;
    } cases[] = {
        {"a 4096 x 4096 32-bit picture with its headers", 4096 * 4096 * 4 + 54, true},
        {"past the largest entry", size_t{CPackFile::kMaxDecodedSize} + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* pages = mmap(nullptr, c.size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        ASSERT_NE(pages, MAP_FAILED);
        CPackWriter writer;
        EXPECT_EQ(writer.AddEntry("big.bmp", std::string_view(static_cast<const char*>(pages), c.size)), c.taken);
        // The pages go before Build runs, so AddEntry must have finished with the caller's data
        // when it returns. Unmapping ahead of the continue releases them in the refused case too.
        munmap(pages, c.size);
        if (!c.taken) continue;
        CPackFile pack;
        ASSERT_TRUE(OpenBytes(pack, writer.Build()));
        char* data = nullptr;
        unsigned size = 0;
        ASSERT_TRUE(pack.Read("big.bmp", &data, &size));
        std::unique_ptr<char[]> owned(data);
        ASSERT_EQ(size, c.size);
        EXPECT_TRUE(AllZero(data, size));
    }
}

TEST_F(PackFileTest, OpenFailsWithoutAFileOrWithATooLongPath) {
    CPackFile pack;
    EXPECT_FALSE(pack.Open("Data\\Missing.dat"));
    EXPECT_FALSE(pack.Open(nullptr));
    EXPECT_FALSE(pack.Open((std::string(256, 'a') + ".dat").c_str()));
    EXPECT_EQ(ReadEntry(pack, "x"), std::nullopt);
}

// Every way a pack can be damaged gives a clear failure, never a read outside the data.
TEST_F(PackFileTest, DamagedPacksFailCleanly) {
    CPackWriter writer;
    const std::string first = Picture(5000, 1);
    ASSERT_TRUE(writer.AddEntry("first.tga", first));
    ASSERT_TRUE(writer.AddEntry("second.tga", Picture(2000, 2)));
    const std::string good = writer.Build();
    // The file's last ten bytes. Read as a stream they could give at most one flag byte, four
    // matches of 18 and a literal, 73 bytes, far short of the second entry's 2000.
    const uint32_t secondOffset = static_cast<uint32_t>(good.size()) - 10;

    using Patch = std::function<void(std::string&)>;
    // Each patch changes a fresh copy of the good pack, and the flags say what must still work. An
    // entry is judged on its own, so damage to one leaves the other readable. In the wrapping case
    // 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which would pass a bounds check done on the sum.
    // Cutting the directory short also removes all stored data, so the pack opens but neither
    // entry reads.
    const struct {
        const char* name;
        Patch patch;
        bool opens;
        bool firstReads;
        int secondReads;  // 1 reads, 0 fails, -1 either (but within bounds)
    } cases[] = {
        {"intact", [](std::string&) {}, true, true, 1},
        {"empty file", [](std::string& b) { b.clear(); }, false, false, 0},
        {"short header", [](std::string& b) { b.resize(6); }, false, false, 0},
        // A count beyond the file reads the entries the file holds, and theirs read as ever.
        {"count an entry beyond the file", [](std::string& b) { PutU32(b, 4, static_cast<uint32_t>(b.size() / CPackFile::kEntrySize + 1)); }, true, true, 1},
        {"huge count", [](std::string& b) { PutU32(b, 4, 0xFFFFFFFF); }, true, true, 1},
        {"directory cut short", [](std::string& b) { b.resize(EntryAt(1) + 100); }, true, false, 0},
        {"offset past the end", [](std::string& b) { PutU32(b, OffsetField(1), 0xFFFFFF00); }, true, true, 0},
        {"offset plus size wraps", [=](std::string& b) { PutU32(b, OffsetField(1), 0xFFFFFFF0); PutU32(b, StoredField(1), 0x20); }, true, true, 0},
        // The last entry's stream ends within the file: the bytes past its end are never needed.
        {"stored size a byte past the end", [](std::string& b) { PutU32(b, StoredField(1), uint32_t(b.size() - GetU32(b, OffsetField(1)) + 1)); }, true, true, 1},
        {"stored size far past the end", [](std::string& b) { PutU32(b, StoredField(1), 0x7FFFFFFF); }, true, true, 1},
        {"huge decoded size", [](std::string& b) { PutU32(b, DecodedField(0), 0xFFFFFFFF); }, true, false, 1},
        {"decoded size past what its stored bytes give", [](std::string& b) { PutU32(b, DecodedField(0), CPackFile::kMaxDecodedSize); }, true, false, 1},
        {"decoded size 0", [](std::string& b) { PutU32(b, DecodedField(0), 0); }, true, false, 1},
        {"decoded size beyond the stream", [](std::string& b) { PutU32(b, DecodedField(0), 5000 * 40); }, true, false, 1},
        {"stored size 0", [](std::string& b) { PutU32(b, StoredField(0), 0); }, true, false, 1},
        {"data cut short", [](std::string& b) { b.resize(b.size() - 5); }, true, true, 0},
        {"stream points at the directory", [=](std::string& b) { PutU32(b, OffsetField(1), 0); }, true, true, -1},
        {"last entry reads the file's tail", [=](std::string& b) { PutU32(b, OffsetField(1), secondOffset); PutU32(b, StoredField(1), 10); }, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        c.patch(bytes);
        CPackFile pack;
        // Both reads below run even when opening fails, since a pack that did not open must refuse
        // them as well.
        EXPECT_EQ(OpenBytes(pack, bytes), c.opens);
        std::optional<std::string> a = ReadEntry(pack, "first.tga");
        EXPECT_EQ(a.has_value(), c.firstReads);
        if (a && c.firstReads) {
            EXPECT_TRUE(*a == first);
        }
        std::optional<std::string> b = ReadEntry(pack, "second.tga");
        if (c.secondReads >= 0) {
            EXPECT_EQ(b.has_value(), c.secondReads == 1);
        }
    }
}

TEST_F(PackFileTest, UnterminatedNamesAreCutAtTheirField) {
    CPackWriter writer;
    ASSERT_TRUE(writer.AddEntry(std::string(255, 'N'), "named data here"));
    std::string bytes = writer.Build();
    // The field now holds 256 letters, yet the name counts as 255, so the lookup with 256 letters
    // below must find nothing.
    bytes[EntryAt(0) + 255] = 'N';  // no terminator in the field
    CPackFile pack;
    ASSERT_TRUE(OpenBytes(pack, bytes));
    EXPECT_EQ(std::string(pack.GetEntry(0).name).size(), 255u);
    EXPECT_EQ(ReadEntry(pack, std::string(255, 'n').c_str()), "named data here");
    EXPECT_EQ(ReadEntry(pack, std::string(256, 'N').c_str()), std::nullopt);
}

TEST_F(PackFileTest, EveryFlippedByteFailsOrDecodesWithinBounds) {
    CPackWriter writer;
    ASSERT_TRUE(writer.AddEntry("a.tga", Picture(300, 4)));
    ASSERT_TRUE(writer.AddEntry("b.tga", std::string(400, 'b')));
    const std::string good = writer.Build();
    m_folder.Write("Data/Test.dat", good);
    for (size_t at = 0; at < good.size(); ++at) {
        // For header bytes the subtraction wraps, which does no harm because the condition below
        // also requires at to lie inside the directory.
        size_t inEntry = (at - EntryAt(0)) % CPackFile::kEntrySize;
        if (at >= EntryAt(0) && at < EntryAt(2) && inEntry >= 8 && inEntry < 256) {
            continue;  // name padding: nothing to learn there
        }
        std::string bytes = good;
        // Odd positions have all bits inverted and even ones only the top bit, giving both large
        // and small changes to sizes and offsets.
        bytes[at] = static_cast<char>(bytes[at] ^ (at % 2 ? 0xFF : 0x80));
        CPackFile pack;
        // No result is expected of the reads, as a changed byte may still decode. They must only
        // return, with the outputs untouched on failure, which ReadEntry checks.
        if (OpenBytes(pack, bytes)) {
            ReadEntry(pack, "a.tga");
            ReadEntry(pack, "b.tga");
        }
    }
}

// A pack entry decodes to the size its directory gives whenever its stored stream reaches it,
// however large; a size the stored bytes could never reach is refused before anything is
// allocated for it, and a stream that ends early fails as before.
TEST_F(PackFileTest, EntriesDecodeToTheirSizeWhereverTheirStreamReachesIt) {
    const uint32_t big = (64u << 20) + 1;
    // Rounds up to whole groups: 67108865 bytes need 466034 groups, which give 67108896, so the
    // stream ends inside its last group.
    const size_t bigGroups = (big + 143) / 144;
    const uint32_t picture4096 = 4096 * 4096 * 4 + 54;  // a 32-bit BMP with its headers
    const uint32_t picture8192 = 8192 * 8192 * 4 + 54;
    const uint32_t pastLargest = CPackFile::kMaxDecodedSize + 1;
    // One group stores 17 bytes and gives 144. Asking for 145 fails because the stream ends, and
    // so does 17 times the per-byte bound, which is still a size the bound allows. One byte more
    // exceeds the bound itself. The last case has a stream long enough for its size, so only the
    // limit on entry size can refuse it.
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
        {"a 4096 x 4096 picture", (picture4096 + 143) / 144, picture4096, true},
        {"an 8192 x 8192 picture, the largest the game loads", (picture8192 + 143) / 144, picture8192, true},
        {"past the largest entry, with the stream to reach it", (pastLargest + 143) / 144, pastLargest, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPackFile pack;
        ASSERT_TRUE(OpenBytes(pack, OneEntryPack(ZeroMatches(c.groups), c.decoded)));
        char* data = nullptr;
        unsigned size = 0;
        ASSERT_EQ(pack.Read("big.tga", &data, &size), c.reads);
        if (!c.reads) continue;
        std::unique_ptr<char[]> owned(data);
        ASSERT_EQ(size, c.decoded);
        EXPECT_TRUE(AllZero(data, size));
    }
}

}  // namespace

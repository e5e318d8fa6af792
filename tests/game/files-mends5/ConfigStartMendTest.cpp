// Config.dat is its 56-byte record: a file of any length loads the record at its start, and
// an empty file gives the defaults (a shorter one, the fields it holds whole: ShortFilesTest).
#include "game/shell/Config.h"
#include "game/data/ByteCodec.h"
#include "tests/game/shell/data/ShellDataFixture.h"

#include <cstring>
#include <string>

namespace {

constexpr int32_t kKeys[12] = {0x1E, 0x20, 0x11, 0x1F, 0x10000, 0x80000, 0, 0x39, 0xED, 1, 0x9D, 0x20000};
constexpr int32_t kDefaultKeys[12] = {17, 31, 30, 32, 0x20000, 0x10000, 0x30000, 57, 19, 18, 46, 29};

// Shadows off, music off, quality 1 and keys that are not the defaults.
std::string Record() {
    CByteWriter out;
    const char flags[4] = {0, 1, 0, 0x5A};
    out.Bytes(flags, sizeof flags);
    out.I32(1);
    for (int32_t key : kKeys) out.I32(key);
    return out.Data();
}

using ConfigStartMendTest = ShellDataTest;

TEST_F(ConfigStartMendTest, TheRecordAtTheStartLoadsWhateverFollowsAndAnEmptyFileGivesTheDefaults) {
    const std::string record = Record();
    ASSERT_EQ(record.size(), kConfigFileBytes);
    const struct {
        const char* what;
        std::string bytes;
        bool recordLoads;
    } cases[] = {
        {"the record alone", record, true},
        {"one byte past 4096", record + std::string(4097 - record.size(), '\x7F'), true},
        {"a megabyte of settings-like bytes after it", record + std::string(1 << 20, '\x01'), true},
        {"a second record after it", record + std::string(kConfigFileBytes, '\0'), true},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("Config.dat", c.bytes);
        CConfig config(".");
        EXPECT_TRUE(config.Load());
        const ConfigBlock& b = *config.GetSettings();
        if (c.recordLoads) {
            EXPECT_EQ(b.shadows, 0);
            EXPECT_EQ(b.music, 0);
            EXPECT_EQ(b.quality, 1);
            EXPECT_EQ(std::memcmp(b.keys, kKeys, sizeof kKeys), 0);
        } else {
            EXPECT_EQ(b.shadows, 1);
            EXPECT_EQ(b.music, 1);
            EXPECT_EQ(b.quality, 0);
            EXPECT_EQ(std::memcmp(b.keys, kDefaultKeys, sizeof kDefaultKeys), 0);
        }
        // The next save keeps what was loaded.
        ASSERT_TRUE(config.Save());
        const std::string saved = ReadFile("Config.dat");
        ASSERT_EQ(saved.size(), kConfigFileBytes);
        if (c.recordLoads) {
            EXPECT_EQ(saved, record);
        }
    }
}

}  // namespace

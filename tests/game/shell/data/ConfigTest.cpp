#include "game/shell/Config.h"
#include "tests/game/shell/data/ShellDataFixture.h"

#include <cstring>
#include <string>

namespace {

constexpr int32_t kDefaultKeys[12] = {17, 31, 30, 32, 0x20000, 0x10000, 0x30000, 57, 19, 18, 46, 29};

std::string Le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) {
        s[i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
    }
    return s;
}

// A Config.dat image field by field.
std::string ConfigFile(uint8_t shadows, uint8_t se, uint8_t music, uint8_t reserved, int32_t quality,
                       const int32_t (&keys)[12]) {
    std::string s{static_cast<char>(shadows), static_cast<char>(se), static_cast<char>(music),
                  static_cast<char>(reserved)};
    s += Le32(quality);
    for (int32_t k : keys) {
        s += Le32(k);
    }
    return s;
}

void ExpectDefaults(const ConfigBlock& b) {
    EXPECT_EQ(b.shadows, 1);
    EXPECT_EQ(b.soundEffects, 1);
    EXPECT_EQ(b.music, 1);
    EXPECT_EQ(b.quality, 0);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(b.keys[i], kDefaultKeys[i]) << "action " << i;
    }
}

using ConfigTest = ShellDataTest;

TEST_F(ConfigTest, WithoutAFileLoadGivesTheDefaultsAndCreatesNothing) {
    CConfig config(".");
    EXPECT_TRUE(config.Load());
    ExpectDefaults(*config.GetSettings());
    EXPECT_FALSE(Exists("Config.dat"));
}

TEST_F(ConfigTest, SaveThenLoadOnANewObjectGivesTheSame56Bytes) {
    const int32_t keys[12] = {0x1E, 0x20, 0x11, 0x1F, 0x10000, 0x80000, 0, 0x39, 0xED, 1, 0x9D, 0x20000};
    const std::string image = ConfigFile(0, 1, 0, 0x5A, 7, keys);
    WriteFile("Config.dat", image);
    CConfig first(".");
    first.Load();
    EXPECT_EQ(first.GetSettings()->quality, 7) << "a quality other than 0 or 1 is kept";
    ASSERT_TRUE(std::filesystem::remove(File("Config.dat")));
    ASSERT_TRUE(first.Save());
    EXPECT_EQ(ReadFile("Config.dat"), image);

    CConfig second(".");
    second.Load();
    EXPECT_EQ(std::memcmp(first.GetSettings(), second.GetSettings(), sizeof(ConfigBlock)), 0);
    ASSERT_TRUE(second.Save());
    EXPECT_EQ(ReadFile("Config.dat"), image);
}

TEST_F(ConfigTest, ChangesMadeInPlaceAreSaved) {
    CConfig config(".");
    config.Load();
    config.GetSettings()->music = 0;
    config.GetSettings()->keys[5] = 0x39;
    ASSERT_TRUE(config.Save());
    const std::string bytes = ReadFile("Config.dat");
    ASSERT_EQ(bytes.size(), 56u);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes.substr(8 + 5 * 4, 4), Le32(0x39));
    EXPECT_EQ(bytes.substr(8, 4), Le32(17));
}

TEST_F(ConfigTest, KeyCodesAreKeptAsStored) {
    const int32_t keys[12] = {-1, 0x7FFFFFFF, 9 << 16, 0x100, 0xEE, 0x10001, 0, 0xED, 1, 8 << 16, 1 << 16, 57};
    WriteFile("Config.dat", ConfigFile(1, 1, 1, 0, 0, keys));
    CConfig config(".");
    config.Load();
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(config.GetSettings()->keys[i], keys[i]) << "action " << i;
    }
}

TEST_F(ConfigTest, ASaveThatCannotReplaceTheFileReportsFailure) {
    // A folder in the file's place cannot be replaced by the new file.
    WriteFile("Config.dat/keep", "kept");
    CConfig config(".");
    config.Load();
    EXPECT_FALSE(config.Save());
    EXPECT_EQ(ReadFile("Config.dat/keep"), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_.Path()), {}), 1) << "no temporary file is left";
}

TEST_F(ConfigTest, AFolderOutsideTheProgramFolderIsRefused) {
    CConfig config("..");
    config.Load();
    ExpectDefaults(*config.GetSettings());
    EXPECT_FALSE(config.Save());
}

}  // namespace

/*
 * Checks that the settings survive a trip through Config.dat byte for byte and that their key
 * codes bind only what they should. Expected file images are built by hand with Le32 and
 * ConfigFile, so a layout error shared by loading and saving cannot cancel itself out. The
 * ConfigTest cases work on files in a temporary folder, while ConfigEdgeTest carries each code on
 * through CInputRecorder, from the loaded settings to the action state. Load comes before
 * GetSettings and Save throughout, and a missing file counts as a successful load of the defaults.
 */
#include "game/shell/Config.h"
#include "engine/core/InputBlocks.h"
#include "game/shell/InputRecorder.h"
#include "tests/game/shell/data/ShellDataFixture.h"

#include <cstring>
#include <string>

namespace {

constexpr int32_t kDefaultKeys[12] = {17, 31, 30, 32, 0x20000, 0x10000, 0x30000, 57, 19, 18, 46, 29};

// Low byte first: 0x20000 becomes 00 00 02 00. The cast to unsigned keeps the shift free of sign
// extension, and -1 gives four FF bytes.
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
    // Four single bytes, then quality at offset 4 and twelve keys from offset 8: 4 + 4 + 12 * 4 =
    // 56 bytes.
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
    // With the file gone, what is read next can only have come from Save.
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
    // keys[5] lies at 8 + 20 = 28; the check on keys[0] after it shows that an untouched key keeps
    // its default.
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
    // The one entry is the Config.dat folder itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_.Path()), {}), 1) << "no temporary file is left";
}

TEST_F(ConfigTest, AFolderOutsideTheProgramFolderIsRefused) {
    CConfig config("..");
    config.Load();
    ExpectDefaults(*config.GetSettings());
    EXPECT_FALSE(config.Save());
}

// Key codes in Config.dat are kept as stored. A code that names a key (1 to 0xED) or a mouse
// button (n << 16, n from 1 to 8) binds it; any other binds nothing, is never used to index
// the input blocks, and is written back as it was read.
std::string ConfigBytes(int32_t code) {
    ConfigBlock block = CConfig::Defaults();
    block.quality = 3;
    for (int32_t& key : block.keys) key = code;
    return CConfig::Encode(block);
}

// One recorded frame with every key and mouse button held, every button changed, and a press
// event for the code's key.
std::string EverythingHeld(int32_t code) {
    InputFrame frame{};
    for (uint8_t& key : frame.keyboard.keys) key = 0x80;
    // The code shares one word with kKeyEventPress, so only codes from 1 to 0xFF are put there.
    // 0xEE and 0xFF still get a press, to show that even a pressed key of such a code binds
    // nothing.
    if (code >= 1 && code <= 0xFF) frame.keyboard.events[0] = kKeyEventPress | uint32_t(code);
    // Both marks are set because some actions count only on the change, not on the hold.
    for (int b = 0; b < 8; ++b) frame.mouse.buttons[b] = frame.mouse.changed[b] = 1;
    return CInputRecorder::EncodeReplay({frame});
}

// The cases sit on the edges of each range: 0xED and 0xEE, 8 << 16 and 9 << 16, and 0x10001, which
// has bits in both the button part and the key part.
TEST(ConfigEdgeTest, KeyCodesAreKeptAndOnlyRealKeysAndButtonsBind) {
    struct Case {
        int32_t code;
        bool binds;
    } cases[] = {
        {17, true},         {1, true},        {0xED, true},      {1 << 16, true},  {8 << 16, true},
        {0, false},         {0xEE, false},    {0xFF, false},     {0x100, false},   {-1, false},
        {9 << 16, false},   {0x10001, false}, {-(1 << 16), false}, {0x7FFFFFFF, false},
    };
    CTempFolder folder;
    platform::SetProgramFolder(folder.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string bytes = ConfigBytes(c.code);
        folder.Write("Config.dat", bytes);
        CConfig config(".");
        ASSERT_TRUE(config.Load());
        for (int32_t key : config.GetSettings()->keys) EXPECT_EQ(key, c.code);
        EXPECT_EQ(config.GetSettings()->quality, 3);
        ASSERT_TRUE(config.Save());
        EXPECT_EQ(CTempFolder::Read(folder.Path() / "Config.dat"), bytes) << "written back as read";

        folder.Write("Replay.dat", EverythingHeld(c.code));
        // Playback takes its input from the replay, so no input context is needed.
        CInputRecorder recorder(nullptr);
        recorder.SetKeyConfig(config.GetSettings()->keys);
        ASSERT_TRUE(recorder.LoadReplay(".\\Replay.dat"));
        recorder.Update();
        ActionState actions{};
        recorder.GetActionState(actions);
        for (int i = 0; i < kActionCount; ++i) EXPECT_EQ(actions.actions[i], c.binds ? 1 : 0) << "action " << i;
        // All twelve actions share the code, so forward and back are on together and back wins,
        // giving -1.
        EXPECT_EQ(actions.forward, c.binds ? -1.0f : 0.0f);
    }
    platform::SetProgramFolder({});
}

}  // namespace

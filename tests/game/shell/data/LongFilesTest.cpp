// Files longer than their record or their counts: Config.dat, save files, input replays and
// projectile parameter files are read from their start by their counts or their fixed record,
// so a file longer than the most that is read loads what its start holds, and what follows it
// is ignored.
#include "game/data/ByteCodec.h"
#include "game/shell/Config.h"
#include "game/shell/InputRecorder.h"
#include "game/weapons/ModelBullet.h"
#include "tests/game/shell/data/PlayerDataFixture.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Config.dat is its 56-byte record: a file of any length loads the record at its start, and
// an empty file gives the defaults (a shorter one, the fields it holds whole: ShortFilesTest).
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

using ConfigStartTest = ShellDataTest;

TEST_F(ConfigStartTest, TheRecordAtTheStartLoadsWhateverFollowsAndAnEmptyFileGivesTheDefaults) {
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

constexpr size_t kOldParamCap = 4096;
constexpr size_t kSaveCap = 16u << 20;
constexpr size_t kReplayCap = 64u << 20;

// One replay frame at frame 0 with the key of code 0x1E held.
std::string OneFrameReplay() {
    InputFrame frame{};
    frame.keyboard.keys[0x1E] = 0x80;
    return CInputRecorder::EncodeReplay({frame});
}

std::string Param(int32_t version, int32_t trailFrame) {
    CByteWriter out;
    out.I32(version);
    out.I32(trailFrame);
    return out.Data();
}

class CountedFileStartTest : public PlayerDataTest {
protected:
    // The bytes, then zeros up to size (a sparse tail: the file is long without being written).
    void WriteLong(const std::string& name, const std::string& bytes, size_t size) {
        WriteFile(name, bytes);
        std::filesystem::resize_file(File(name), std::max(size, bytes.size()));
    }
};

TEST_F(CountedFileStartTest, ALongerFileLoadsWhatItsStartHolds) {
    CPlayerData saved(".");
    ASSERT_TRUE(saved.Save(5));
    const std::string save = ReadFile("SaveData02.dat");
    const std::string replay = OneFrameReplay();
    const std::string param = Param(1, 5);

    struct Reader {
        const char* what;
        const char* file;
        std::string bytes;
        std::function<bool()> loads;  // reads the file; true when it gave what the bytes hold
    };
    const Reader readers[] = {
        {"save file", "SaveData02.dat", save,
         [&] {
             CPlayerData loaded(".");
             if (!loaded.Load(5) || !loaded.Save(6)) return false;
             return ReadFile("SaveData03.dat") == save;
         }},
        {"input replay", "Replay.dat", replay,
         [] {
             CInputRecorder player(nullptr);
             if (!player.LoadReplay(".\\Replay.dat")) return false;
             player.Update();
             return player.GetPosition() == 1u && player.GetKeyboardState()->keys[0x1E] == 0x80;
         }},
        {"projectile parameter file", "Shell.PRM", param,
         [] {
             CModelBullet pool(0, nullptr);
             return pool.LoadParam(".\\Shell.PRM") && pool.GetTrailFrameIndex() == 5;
         }},
    };
    const struct {
        const char* what;
        std::function<size_t(const Reader&)> size;
    } lengths[] = {
        {"its own length", [](const Reader& r) { return r.bytes.size(); }},
        {"a 4096-byte file", [](const Reader&) { return kOldParamCap; }},
        {"one byte past 4096", [](const Reader&) { return kOldParamCap + 1; }},
        {"one byte past 16 MiB", [](const Reader&) { return kSaveCap + 1; }},
        {"one byte past 64 MiB", [](const Reader&) { return kReplayCap + 1; }},
    };
    for (const Reader& r : readers) {
        for (const auto& length : lengths) {
            SCOPED_TRACE(std::string(r.what) + ", " + length.what);
            WriteLong(r.file, r.bytes, length.size(r));
            EXPECT_TRUE(r.loads());
        }
    }
}

TEST_F(CountedFileStartTest, AFileShorterThanWhatItAnnouncesStillFails) {
    CPlayerData saved(".");
    ASSERT_TRUE(saved.Save(5));
    const std::string save = ReadFile("SaveData02.dat");
    WriteLong("SaveData02.dat", save.substr(0, save.size() - 1), 0);
    CPlayerData loaded(".");
    EXPECT_FALSE(loaded.Load(5)) << "a save cut short";

    for (const std::string& bytes : {Param(1, 5).substr(0, 4), Param(2, 5) + std::string(kOldParamCap, '\0')}) {
        WriteLong("Shell.PRM", bytes, 0);
        CModelBullet pool(0, nullptr);
        EXPECT_FALSE(pool.LoadParam(".\\Shell.PRM"));
        EXPECT_EQ(pool.GetTrailFrameIndex(), 0);
    }
}

}  // namespace

// Save files, input replays and projectile parameter files are read from their start by their
// counts or their fixed record: a file longer than the most that is read loads what its start
// holds, and what follows it is ignored.
#include "engine/core/SoundMgr.h"
#include "game/data/ByteCodec.h"
#include "game/shell/InputRecorder.h"
#include "game/weapons/ModelBullet.h"
#include "platform/files/FileIo.h"
#include "tests/game/shell/data/PlayerDataFixture.h"

#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>

namespace {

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

class CountedFileStartMendTest : public PlayerDataTest {
protected:
    // The bytes, then zeros up to size (a sparse tail: the file is long without being written).
    void WriteLong(const std::string& name, const std::string& bytes, size_t size) {
        WriteFile(name, bytes);
        std::filesystem::resize_file(File(name), std::max(size, bytes.size()));
    }
};

TEST_F(CountedFileStartMendTest, ALongerFileLoadsWhatItsStartHolds) {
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

TEST_F(CountedFileStartMendTest, AFileShorterThanWhatItAnnouncesStillFails) {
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

// The start of a file: at most the bytes asked for, across the reader's buffer size, and never
// more than the file holds; what is not a regular file is refused.
TEST(ReadFileStart, ReadsAtMostTheBytesAskedFor) {
    CTempFolder folder;
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 251);
    const std::filesystem::path file = folder.Write("bytes.bin", bytes);
    for (size_t wanted : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(65537), size_t(199999),
                          bytes.size(), bytes.size() + 1, size_t(64) << 20}) {
        SCOPED_TRACE(wanted);
        std::string out = "old";
        ASSERT_TRUE(platform::ReadFileStart(file, wanted, out));
        EXPECT_EQ(out, bytes.substr(0, wanted));
        EXPECT_LT(out.capacity(), bytes.size() * 2) << "sized by the file, not by the bytes asked for";
    }
    const std::filesystem::path empty = folder.Write("empty.bin", "");
    std::string out = "old";
    EXPECT_TRUE(platform::ReadFileStart(empty, 8, out));
    EXPECT_TRUE(out.empty());

    const std::filesystem::path fifo = folder.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& refused : {folder.Path() / "missing.bin", folder.Path(), fifo}) {
        out = "old";
        EXPECT_FALSE(platform::ReadFileStart(refused, 8, out)) << refused;
        EXPECT_TRUE(out.empty()) << refused;
    }
}

// Sound and music files are read whole: a music file of more than six minutes of uncompressed
// CD-quality WAV is read; only a file larger than any music is refused.
TEST_F(CountedFileStartMendTest, LongMusicFilesAreReadWhole) {
    const std::string header = "RIFF....WAVEfmt ";
    const struct {
        const char* what;
        size_t size;
        bool read;
    } cases[] = {
        {"seven minutes of 44.1 kHz stereo", size_t(44100) * 4 * 60 * 7, true},
        {"one byte past 64 MiB", (size_t(64) << 20) + 1, true},
        {"one byte past 512 MiB", (size_t(512) << 20) + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteLong("Music.wav", header, c.size);
        std::string bytes;
        EXPECT_EQ(SoundMgr::ReadSoundFile(".\\Music.wav", bytes), c.read);
        EXPECT_EQ(bytes.size(), c.read ? c.size : 0u);
        if (c.read) { EXPECT_EQ(bytes.substr(0, header.size()), header); }
    }
}

}  // namespace

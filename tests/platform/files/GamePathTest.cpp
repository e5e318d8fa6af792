#include "platform/files/GamePath.h"

#include "platform/encoding/Encoding.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class GamePathTest : public ::testing::Test {
protected:
    GamePathTest() { SetProgramFolder(m_folder.Path() / "Game"); }
    ~GamePathTest() override { SetProgramFolder({}); }

    fs::path Game(const fs::path& relative) const { return m_folder.Path() / "Game" / relative; }
    void Put(const fs::path& relative, std::string_view bytes = "x") const {
        m_folder.Write(fs::path("Game") / relative, bytes);
    }
    static std::optional<fs::path> Resolve(const std::string& utf8, PathUse use = PathUse::Read) {
        return ResolveGamePath(Utf8ToCp932(utf8), use);
    }

    CTempFolder m_folder;
};

TEST_F(GamePathTest, ComponentsMatchWithoutRegardToCase) {
    Put("Data/Sprite.dat");
    Put("Data/BGM/ＢＧＭリスト.dat");
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"Data\\Sprite.dat", "Data/Sprite.dat"},
        {"DATA\\sprite.DAT", "Data/Sprite.dat"},
        {".\\data\\\\Sprite.dat", "Data/Sprite.dat"},
        {"Data/Sprite.dat", "Data/Sprite.dat"},
        {"data\\bgm\\ｂｇｍリスト.DAT", "Data/BGM/ＢＧＭリスト.dat"},
    };
    for (const auto& c : cases) {
        std::optional<fs::path> found = Resolve(c.path);
        ASSERT_TRUE(found.has_value()) << c.path;
        EXPECT_EQ(*found, Game(c.expected)) << c.path;
    }
}

// The system drops spaces and dots from the end of a path's last name, so a name read from a
// list line with blanks after it opens its file; anything else stays part of the name.
TEST_F(GamePathTest, TrailingSpacesAndDotsOfTheLastNameAreDropped) {
    Put("Data/Sprite.dat");
    const struct {
        const char* path;
        PathUse use;
        const char* expected;  // null: not found
    } cases[] = {
        {"Data\\Sprite.dat", PathUse::Read, "Data/Sprite.dat"},
        {"Data\\Sprite.dat ", PathUse::Read, "Data/Sprite.dat"},
        {"Data\\Sprite.dat.", PathUse::Read, "Data/Sprite.dat"},
        {"Data\\sprite.DAT . .  ", PathUse::Read, "Data/Sprite.dat"},
        {"Data\\Sprite.dat\t", PathUse::Read, nullptr},
        {"Data\\Sprite.dat\u3000", PathUse::Read, nullptr},  // a full-width space stays
        {"Data\\Sprite.da", PathUse::Read, nullptr},
        {"Data\\New.dat ", PathUse::Write, "Data/New.dat"},
        {"Data\\ ", PathUse::Write, nullptr},  // no name left: the folder itself
        {". ", PathUse::Read, nullptr},
    };
    for (const auto& c : cases) {
        std::optional<fs::path> found = Resolve(c.path, c.use);
        if (c.expected == nullptr) {
            EXPECT_EQ(found, std::nullopt) << c.path;
        } else {
            EXPECT_EQ(found, Game(c.expected)) << c.path;
        }
    }
}

// Every letter a CP932 name holds in two cases matches without regard to case, as on the
// system's file system; the Roman numerals of the extension rows are the same characters.
TEST_F(GamePathTest, GreekCyrillicAndRomanNumeralNamesMatchWithoutRegardToCase) {
    Put("Data/ΑΩ.tga");
    Put("Data/АНОЯЁ.wav");
    Put("Data/ⅰⅹ.dat");
    const struct {
        std::string path;  // CP932
        const char* expected;  // null: not found
    } cases[] = {
        {Utf8ToCp932("Data\\αω.TGA"), "Data/ΑΩ.tga"},
        {Utf8ToCp932("Data\\ΑΩ.tga"), "Data/ΑΩ.tga"},
        {Utf8ToCp932("Data\\αβ.tga"), nullptr},
        {Utf8ToCp932("Data\\анояё.wav"), "Data/АНОЯЁ.wav"},
        {Utf8ToCp932("Data\\аноя.wav"), nullptr},
        {Utf8ToCp932("Data\\ⅠⅩ.DAT"), "Data/ⅰⅹ.dat"},
        {"Data\\\xFA\x4A\x87\x5D.dat", "Data/ⅰⅹ.dat"},  // Ⅰ of the extension row, then Ⅹ
    };
    for (const auto& c : cases) {
        std::optional<fs::path> found = ResolveGamePath(c.path, PathUse::Read);
        if (c.expected == nullptr) {
            EXPECT_EQ(found, std::nullopt) << Cp932ToUtf8(c.path);
        } else {
            EXPECT_EQ(found, Game(c.expected)) << Cp932ToUtf8(c.path);
        }
    }
}

TEST_F(GamePathTest, ExactNameWinsOverOtherCases) {
    Put("a.txt");
    Put("A.txt");
    EXPECT_EQ(Resolve("A.txt"), Game("A.txt"));
    EXPECT_EQ(Resolve("a.txt"), Game("a.txt"));
    EXPECT_EQ(Resolve("a.TXT"), Game("A.txt"));  // first in name order
}

TEST_F(GamePathTest, TrailBytes0x5CDoNotSplitComponents) {
    // ソ, 表 and 能 end in the byte 0x5C, the backslash.
    Put("Data/ソ表能/表示.tga", "picture");
    std::string cp932 = Utf8ToCp932("Data\\ソ表能\\表示.TGA");
    ASSERT_NE(cp932.find("\x83\x5C"), std::string::npos);
    EXPECT_EQ(ResolveGamePath(cp932, PathUse::Read), Game("Data/ソ表能/表示.tga"));
}

TEST_F(GamePathTest, RawCp932NamesOnDiskAreFound) {
    std::string rawName = Utf8ToCp932("表示.tga");
    Put(fs::path("Data") / rawName);
    EXPECT_EQ(Resolve("Data\\表示.TGA"), Game(fs::path("Data") / rawName));
}

TEST_F(GamePathTest, PathsLeavingTheProgramFolderAreRefused) {
    m_folder.Write("secret.txt", "outside");
    Put("Data/Sprite.dat");
    const char* refused[] = {
        "..\\secret.txt",         "Data\\..\\..\\secret.txt", "Data\\..\\..\\Game\\Data\\Sprite.dat",
        "\\etc\\passwd",          "/etc/passwd",              "C:\\Game\\Data\\Sprite.dat",
        "c:Data\\Sprite.dat",     "\\\\server\\share\\x",     "",
        ".",                      ".\\",                      "Data\\",
    };
    for (const char* path : refused) {
        EXPECT_FALSE(Resolve(path).has_value()) << path;
        EXPECT_FALSE(Resolve(path, PathUse::Write).has_value()) << path;
        EXPECT_EQ(OpenGameFile(Utf8ToCp932(path), "rb"), nullptr) << path;
    }
    EXPECT_FALSE(ResolveGamePath("Data\\\x81", PathUse::Read).has_value());  // lone lead byte
    EXPECT_FALSE(ResolveGamePath(std::string_view("Data\0x", 6), PathUse::Read).has_value());
}

// A game path may go back up with ".." as long as it never climbs above the program folder:
// the path then opens what it names there. One that climbs out, even to come back in, is
// refused, as are absolute and drive paths.
TEST(GamePathClimbTest, DotDotInsideTheProgramFolderResolvesAndOutsideIsRefused) {
    CTempFolder folder;
    platform::SetProgramFolder(folder.Path() / "Game");
    folder.Write("Game/Data/Sprite.dat", "sprite");
    folder.Write("Game/Data/SOUND/44K/shot.wav", "shot");
    folder.Write("Game/Data/BGM/Title.ogg", "title");
    folder.Write("Game/Readme.txt", "readme");
    folder.Write("secret.txt", "outside");
    struct Case {
        const char* path;
        const char* expected;  // under Game; null: refused
    } cases[] = {
        {"Data\\..\\Data\\Sprite.dat", "Data/Sprite.dat"},
        {"Data\\SOUND\\44K\\..\\..\\BGM\\Title.ogg", "Data/BGM/Title.ogg"},
        {".\\Data\\SOUND\\..\\Sprite.dat", "Data/Sprite.dat"},
        {"Data\\..\\Readme.txt", "Readme.txt"},
        {"data\\missing\\..\\SPRITE.DAT", "Data/Sprite.dat"},
        {"Data\\SOUND\\44K\\..\\.\\44K\\shot.wav", "Data/SOUND/44K/shot.wav"},
        {"..\\secret.txt", nullptr},
        {"Data\\..\\..\\secret.txt", nullptr},
        {"Data\\..\\..\\Game\\Data\\Sprite.dat", nullptr},
        {".\\..\\Game\\Readme.txt", nullptr},
        {"Data\\..", nullptr},
        {"Data\\..\\C:\\x", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<fs::path> found = platform::ResolveGamePath(c.path, platform::PathUse::Read);
        if (!c.expected) {
            EXPECT_FALSE(found.has_value());
            EXPECT_EQ(platform::OpenGameFile(c.path, "rb"), nullptr);
            continue;
        }
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, folder.Path() / "Game" / c.expected);
    }
    platform::SetProgramFolder({});
}

TEST_F(GamePathTest, ReadNeedsAnExistingFileWriteAnExistingFolder) {
    Put("Data/Sprite.dat");
    EXPECT_FALSE(Resolve("Data\\Missing.dat").has_value());
    EXPECT_FALSE(Resolve("Data").has_value());  // a folder is not a file
    EXPECT_FALSE(Resolve("Data\\Sprite.dat\\x").has_value());
    EXPECT_EQ(Resolve("data\\New.dat", PathUse::Write), Game("Data/New.dat"));
    EXPECT_EQ(Resolve("data\\SPRITE.dat", PathUse::Write), Game("Data/Sprite.dat"));
    EXPECT_FALSE(Resolve("Missing\\New.dat", PathUse::Write).has_value());
}

TEST_F(GamePathTest, OpenGameFileReadsAndWrites) {
    Put("Data/ソ.txt", "contents");
    FILE* in = OpenGameFile(Utf8ToCp932("DATA\\ソ.TXT"), "rb");
    ASSERT_NE(in, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, in), 8u);
    std::fclose(in);
    EXPECT_STREQ(buffer, "contents");

    FILE* out = OpenGameFile(Utf8ToCp932("data\\新規.txt"), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("new", out);
    std::fclose(out);
    EXPECT_EQ(CTempFolder::Read(Game("Data/新規.txt")), "new");
    EXPECT_EQ(OpenGameFile("Data\\Missing.txt", "rb"), nullptr);
}

TEST(ProgramFolder, DefaultsToTheExecutablesFolder) {
    SetProgramFolder("/somewhere/else");
    EXPECT_EQ(GetProgramFolder(), fs::path("/somewhere/else"));
    SetProgramFolder({});
    EXPECT_EQ(GetProgramFolder(), fs::read_symlink("/proc/self/exe").parent_path());
}

}  // namespace

// A game path may go back up with ".." as long as it never climbs above the program folder:
// the path then opens what it names there. One that climbs out, even to come back in, is
// refused, as are absolute and drive paths.
#include <gtest/gtest.h>

#include <optional>

#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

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

}  // namespace

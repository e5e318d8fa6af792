// The game started without what its first screen needs ends at once with one line that names
// what is missing and status 1, instead of standing at a blank window: without its Data folder
// (the line names the folder it looked in), and with a Data folder whose sprite pack is
// missing, damaged or lacks the title picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/apps/glenmarrow/GameCopyTest.h"

namespace fs = std::filesystem;

namespace {

class StartWithoutDataTest : public GameCopyTest {
protected:
    CTempFolder logs_;
};

TEST_F(StartWithoutDataTest, TheGameNamesWhatItLacksInOneLineAndFails) {
    const fs::path data = game_.Path() / "Data";
    const std::string sprites = (data / "Sprite.dat").string();
    const struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string line;  // the whole line said
    } cases[] = {
        {"no Data folder", [&] { fs::remove_all(data); },
         "glenmarrow: no Data folder at " + data.string() +
             ": the game reads its data files from there (the sample Data is built by mkdata)"},
        {"no sprite pack", [&] { fs::remove(sprites); },
         "glenmarrow: the title screen cannot be shown: its picture Title02.tga does not load from " + sprites},
        {"a damaged sprite pack", [&] { std::ofstream(sprites, std::ios::binary) << "not a pack at all"; },
         "glenmarrow: the title screen cannot be shown: its picture Title02.tga does not load from " + sprites},
        {"a Data file where the folder belongs",
         [&] {
             fs::remove_all(data);
             std::ofstream(data) << "a file";
         },
         "glenmarrow: no Data folder at " + data.string() +
             ": the game reads its data files from there (the sample Data is built by mkdata)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::copy(fs::path(GM_SAMPLE_GAME_DIR) / "Data", data, fs::copy_options::recursive);
        c.spoil();
        // Headless, so that a box is answered at once (at a display it would wait for its OK).
        const pid_t game = Start({}, logs_.Path() / "game.txt", {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null"});
        ASSERT_GT(game, 0);
        EXPECT_EQ(ExitCodeWithin(game), 1);
        EXPECT_EQ(ReadText(logs_.Path() / "game.txt"), c.line + "\n");
    }
}

}  // namespace

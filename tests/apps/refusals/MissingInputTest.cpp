// The tools given what is missing (a source folder, a game folder, a mission index that is no
// number, a sound file) refuse it with a message that names it and a failure status, and write
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/apps/refusals/ToolInFolder.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(MissingInput, ToolsNameWhatIsMissingFailAndWriteNothing) {
    const ToolRefusal cases[] = {
        {MKDATA_EXE, "OUT/game /nonexistent-source", 1, "mkdata: the source folder /nonexistent-source does not exist"},
        {MKDATA_EXE, "OUT/game OUT", 1, "mkdata: the source folder lacks OUT/lists/"},
        {MAPTOOL_EXE, "-f OUT x3", 2, "maptool: not a mission index: x3"},
        {MAPTOOL_EXE, "-f /nonexistent-game 0", 1, "maptool: the game folder /nonexistent-game does not exist"},
        {MAPTOOL_EXE, "-f OUT 0", 1, "maptool: the mission list Data/Mission/ミッションリスト.dat in OUT does not load"},
        {SOUNDDEMO_EXE, "OUT/missing.wav", 1, "sounddemo: cannot read OUT/missing.wav"},
        {SOUNDDEMO_EXE, "OUT", 1, "sounddemo: OUT is a folder, not a sound file"},
    };
    for (const ToolRefusal& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
        CTempFolder temp;
        const std::string out = temp.Path().string();
        const ToolRun run = RunToolIn(out, c.tool, c.arguments);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(WithOut(c.said, out)), std::string::npos) << run.output;
        EXPECT_TRUE(fs::is_empty(temp.Path())) << "wrote something";
    }
}

}  // namespace

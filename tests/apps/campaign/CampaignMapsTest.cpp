// maptool on every battlefield of the sample game: each campaign and network mission's map
// loads with all its objects made, on a field of its own.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/ToolRun.h"

namespace {

std::string Line(const std::string& output, const std::string& start) {
    const size_t at = output.find("\n" + start);
    if (at == std::string::npos) return {};
    const size_t end = output.find('\n', at + 1);
    return output.substr(at + 1, end - at - 1);
}

ToolRun MapTool(const std::string& arguments) {
    return RunToolCommand("ASAN_OPTIONS=detect_leaks=0 '" MAPTOOL_EXE "' -f '" GM_SAMPLE_GAME_DIR "' " + arguments);
}

// "map objects: N placements, M made": every placed object was made.
void ExpectAllObjectsMade(const std::string& output) {
    int placed = -1, made = -2;
    const std::string line = Line(output, "map objects:");
    ASSERT_EQ(std::sscanf(line.c_str(), "map objects: %d placements, %d made", &placed, &made), 2) << line;
    EXPECT_GT(placed, 0);
    EXPECT_EQ(placed, made);
}

TEST(CampaignMaps, MapToolLoadsEveryBattlefield) {
    std::set<std::string> folders;
    for (int index = 0; index <= 10; ++index) {
        SCOPED_TRACE(index);
        const ToolRun run = MapTool(std::to_string(index));
        ASSERT_EQ(run.status, 0) << run.output;
        ExpectAllObjectsMade(run.output);
        const std::string folder = Line(run.output, "folder:");
        EXPECT_NE(folder.find("Data\\Map\\Field"), std::string::npos) << folder;
        folders.insert(folder);
    }
    EXPECT_EQ(folders.size(), 11u) << "every campaign mission has a battlefield of its own";
    for (const char* file : {"Map21.dat", "Map22.dat", "Map31.dat", "Map32.dat"}) {
        SCOPED_TRACE(file);
        const ToolRun run = MapTool(std::string("-m Data\\\\Mission\\\\") + file);
        ASSERT_EQ(run.status, 0) << run.output;
        ExpectAllObjectsMade(run.output);
        EXPECT_EQ(folders.count(Line(run.output, "folder:")), 1u) << "a network mission plays on a campaign field";
    }
}

}  // namespace

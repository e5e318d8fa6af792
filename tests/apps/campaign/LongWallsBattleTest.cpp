// Mission 01's battlefield with walls every 4 units across it whose ends lie at z -+3e38 (the
// file holds them as they are): a wall that long measures as no number, crosses no move and
// stops nobody, so the mission's kept win is won in the step and with the checksum of the
// campaign table. Walls at the same places a little shorter (ends at z -+1.7e38) are crossed:
// the machines stop at them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/battle/MapData.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

// The sample game with Map01.dat replaced: every other entry is a link to the sample's own.
void LinkSampleGame(const fs::path& to, const std::string& map01) {
    const fs::path sample(GM_SAMPLE_GAME_DIR);
    fs::create_directories(to / "Data" / "Mission");
    for (const fs::directory_entry& entry : fs::directory_iterator(sample / "Data")) {
        if (entry.path().filename() != "Mission") fs::create_directory_symlink(entry.path(), to / "Data" / entry.path().filename());
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(sample / "Data" / "Mission")) {
        if (entry.path().filename() != "Map01.dat") fs::create_symlink(entry.path(), to / "Data" / "Mission" / entry.path().filename());
    }
    std::ofstream(to / "Data" / "Mission" / "Map01.dat", std::ios::binary) << map01;
}

// Map01 with its walls replaced by walls at x = 0, 4, 8, ... from z -span to +span, each
// sector listing the walls within its columns.
std::string Map01WithWalls(float span) {
    std::ifstream in(fs::path(GM_SAMPLE_GAME_DIR) / "Data" / "Mission" / "Map01.dat", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    CMapData data;
    EXPECT_TRUE(data.Decode(bytes.str()));
    const int32_t columns = data.GetWidth() / 4, rows = data.GetHeight() / 4;
    data.Walls().clear();
    for (int32_t x = 0; x <= data.GetWidth() * 4; x += 4) data.Walls().push_back({float(x), -span, float(x), span});
    data.SectorWalls().assign(size_t(columns) * size_t(rows), {});
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            for (int32_t wall = column * 4; wall <= column * 4 + 4; ++wall) data.SectorWalls()[size_t(row * columns + column)].push_back(wall);
        }
    }
    return data.Encode();
}

// The campaign table's checksum of a mission's kept win.
std::string KeptWinChecksum(int index) {
    std::ifstream table(CAMPAIGN_DIR "/campaign-runs.txt");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        int row = -1;
        std::string outcome, budget, step, checksum;
        if (fields >> row >> outcome >> budget >> step >> checksum && row == index && outcome == "win") return checksum;
    }
    return {};
}

std::string Value(const std::string& output, const std::string& key) {
    const size_t at = output.find("\n" + key + " ");
    if (at == std::string::npos) return {};
    const size_t start = at + key.size() + 2;
    return output.substr(start, output.find('\n', start) - start);
}

TEST(LongWallsBattle, WallsTooLongToMeasureStopNobody) {
    const std::string checksum = KeptWinChecksum(0);
    ASSERT_FALSE(checksum.empty());
    const struct {
        const char* what;
        float span;
        bool keptWin;
    } cases[] = {
        {"ends at z -+3e38: a length of no number", 3e38f, true},
        {"ends at z -+1.7e38: a length of 3.4e38", 1.7e38f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTempFolder game;
        LinkSampleGame(game.Path(), Map01WithWalls(c.span));
        const ToolRun run = RunToolCommand("cd '" CAMPAIGN_DIR "' && ASAN_OPTIONS=detect_leaks=0 '" BATTLERUN_EXE "' --data '" +
                                           game.Path().string() +
                                           "' --mission 0:0 --steps 6198 --after-end 0 --input inputs/win-mission01.txt");
        ASSERT_EQ(run.status, 0) << run.output;
        if (c.keptWin) {
            EXPECT_EQ(Value(run.output, "end state"), "1 (success)");
            EXPECT_EQ(Value(run.output, "end step"), "4421");
            EXPECT_EQ(Value(run.output, "checksum"), checksum);
        } else {
            EXPECT_NE(Value(run.output, "checksum"), checksum) << "the walls stop the machines";
        }
    }
}

}  // namespace

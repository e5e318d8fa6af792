/*
 * Captures the text PrintMapReport writes for a map and its mission data and searches it for
 * expected pieces, so other parts of the report may change freely. Report does the capturing; the
 * tests first load a flat map and fill the placement list held by the shared fixture.
 */
#include "BattleMapFixture.h"

#include "apps/maptool/MapReport.h"

#include <cstdio>
#include <string>

namespace {

class MapReportTest : public BattleMapFixture {
protected:
    std::string Report() {
        char* buffer = nullptr;
        size_t size = 0;
        std::FILE* out = open_memstream(&buffer, &size);
        PrintMapReport(out, map, data);
        // The stream must be closed before the string is built: buffer and size are settled only
        // by a flush or close. The buffer then belongs to the caller, hence the free after the
        // copy.
        std::fclose(out);
        std::string text(buffer, size);
        std::free(buffer);
        return text;
    }
};

TEST_F(MapReportTest, PrintsSizeObstacleOutlineAndSectors) {
    ASSERT_TRUE(LoadFlat());
    data.Placements().resize(3);
    data.Placements()[0].Type = 2;
    data.Placements()[1].Type = 2;
    data.Placements()[2].Type = 1;
    // One blocked cell is reported with a margin of one cell around it, so (5, 5) prints rows and
    // columns 4 to 6.
    Block(5, 5);
    ASSERT_TRUE(map.BuildObstacleOutlines());
    std::string text = Report();
    for (const char* line : {"size class: 0 (1024 x 1024 units)\n", "cells: 256 x 256 (from the file), blocked: 1\n",
                             "obstacles: 1\n", "  obstacle 0: 1 cells, 4 corners (4 linked)\n",
                             "    rows 4-6, columns 4-6\n    3.2\n    .#.\n    0.1\n", "  trees: 1\n",
                             "  buildings: 2\n", "sectors: 64 x 64; wall table absent, object table absent\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text.substr(0, 600);
    }
}

// A placement's item number sizes nothing: the largest number there is reports at once.
TEST_F(MapReportTest, HugeItemNumbersAreCountedWithoutATable) {
    ASSERT_TRUE(LoadFlat());
    data.Placements().resize(3);
    for (MapObjectPlacement& p : data.Placements()) p.Type = 2;
    data.Placements()[0].Reg = 0x7FFFFFFF;
    data.Placements()[1].Reg = 0x7FFFFFFF;
    data.Placements()[2].Reg = 4;
    const std::string text = Report();
    EXPECT_NE(text.find("  buildings: 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    2147483647 (not in the list): 2 placed, 0 made\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    4 (not in the list): 1 placed, 0 made\n"), std::string::npos) << text;
}

}  // namespace

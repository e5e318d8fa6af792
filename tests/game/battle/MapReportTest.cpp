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

}  // namespace

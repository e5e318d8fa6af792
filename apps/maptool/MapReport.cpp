/*
 * Prints a loaded battle map as plain text, setting what the map data file says beside what
 * CBattleMap made of it. PrintMapReport runs four printers in turn: totals, obstacles, placed
 * objects and sectors. They share no state beyond the two const arguments, so each could run
 * alone. The obstacle part goes over the grid once to collect a box and a cell count per obstacle,
 * then walks the obstacle list and draws each box.
 */
#include "apps/maptool/MapReport.h"

#include "game/battle/BattleMap.h"
#include "game/battle/MapData.h"
#include "game/battle/Obstacle.h"
#include "game/data/MapObjectList.h"
#include "platform/encoding/Encoding.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Indexed by a placement's Type in PrintObjects, so the order must follow the category numbers. A
// raised kObjectCategories without a new name here would leave a null entry to print.
const char* const kCategoryNames[CBattleMap::kObjectCategories] = {"free objects", "trees", "buildings", "bridges"};

// Inclusive cell bounds. The default, with c1 below c0, means empty.
struct Box {
    int32_t c0 = 0, r0 = 0, c1 = -1, r1 = -1;
    void Add(int32_t c, int32_t r) {
        // The first cell replaces the bounds instead of widening them. Otherwise a lone cell at
        // (5, 7) would give a box reaching back to (0, 0).
        if (c1 < c0) {
            c0 = c1 = c;
            r0 = r1 = r;
            return;
        }
        c0 = std::min(c0, c);
        c1 = std::max(c1, c);
        r0 = std::min(r0, r);
        r1 = std::max(r1, r);
    }
};

void PrintSummary(std::FILE* out, const CBattleMap& map, const CMapData& data) {
    int32_t blocked = 0;
    for (int32_t row = 0; row < map.GetCellsZ(); ++row) {
        for (int32_t col = 0; col < map.GetCellsX(); ++col) blocked += map.IsBlockedCell(col, row) ? 1 : 0;
    }
    std::fprintf(out, "map: %s\n", platform::Cp932ToUtf8(data.GetName()).c_str());
    std::fprintf(out, "folder: %s\n", platform::Cp932ToUtf8(data.GetMapFolder()).c_str());
    std::fprintf(out, "size class: %d (%.0f x %.0f units)\n", map.GetSizeClass(), map.GetWorldSizeX(),
                 map.GetWorldSizeZ());
    // The grid counts as the file's own only when both its width and its height equal the map's.
    std::fprintf(out, "cells: %d x %d (%s), blocked: %d\n", map.GetCellsX(), map.GetCellsZ(),
                 data.GetWidth() == map.GetCellsX() && data.GetHeight() == map.GetCellsZ() ? "from the file"
                                                                                          : "from the terrain",
                 blocked);
    std::fprintf(out, "walls: %d\n", map.GetWallCount());
}

// The obstacle's cells '#', its outline corners by code '0'-'3', other blocked cells 'x'.
void DrawObstacle(std::FILE* out, const CBattleMap& map, const CObstacle* o, int32_t label, const Box& box) {
    // One cell of margin shows the surroundings. At the map's edge this gives -1, which GetCellAt
    // refuses below, so the margin stays blank.
    int32_t c0 = box.c0 - 1, r0 = box.r0 - 1;
    // The limit includes the margin: a box over columns 10 to 200 starts at 9 and is cut at 80,
    // which makes 72 columns. An empty box still gives a valid 2 by 2 window from -1 to 0.
    int32_t c1 = std::min(box.c1 + 1, c0 + kMaxDrawnSide - 1), r1 = std::min(box.r1 + 1, r0 + kMaxDrawnSide - 1);
    std::vector<std::string> rows(size_t(r1 - r0 + 1), std::string(size_t(c1 - c0 + 1), '.'));
    for (int32_t r = r0; r <= r1; ++r) {
        for (int32_t c = c0; c <= c1; ++c) {
            MapCell cell{};
            if (!map.GetCellAt(c, r, &cell)) {
                rows[size_t(r - r0)][size_t(c - c0)] = ' ';
            } else if (map.IsBlockedCell(c, r)) {
                rows[size_t(r - r0)][size_t(c - c0)] = cell.Obstacle == label ? '#' : 'x';
            }
        }
    }
    // Corners go in after the cells so that their digits replace the '#' or 'x' already there.
    for (CObstacleOutline* k = o->GetFirstCorner(); k; k = k->GetListNext()) {
        // A corner may lie in the part that was cut off, and the subtraction below would then
        // index outside the rows.
        if (k->GetCol() >= c0 && k->GetCol() <= c1 && k->GetRow() >= r0 && k->GetRow() <= r1) {
            rows[size_t(k->GetRow() - r0)][size_t(k->GetCol() - c0)] = char('0' + k->GetCode());
        }
    }
    std::fprintf(out, "    rows %d-%d, columns %d-%d\n", r0, r1, c0, c1);
    for (const std::string& line : rows) std::fprintf(out, "    %s\n", line.c_str());
}

void PrintObstacles(std::FILE* out, const CBattleMap& map) {
    // Both vectors are indexed by the obstacle number that the cells carry.
    std::vector<Box> boxes(size_t(map.GetObstacleCount()));
    std::vector<int32_t> sizes(boxes.size(), 0);
    for (int32_t row = 0; row < map.GetCellsZ(); ++row) {
        for (int32_t col = 0; col < map.GetCellsX(); ++col) {
            MapCell cell{};
            // A negative number marks a cell of no obstacle. The upper check keeps a number beyond
            // the obstacle count from indexing past the vectors.
            if (!map.GetCellAt(col, row, &cell) || cell.Obstacle < 0 || size_t(cell.Obstacle) >= boxes.size()) continue;
            boxes[size_t(cell.Obstacle)].Add(col, row);
            ++sizes[size_t(cell.Obstacle)];
        }
    }
    std::fprintf(out, "obstacles: %d\n", map.GetObstacleCount());
    int32_t label = 0;
    // The label is the position in the list. It has to match the number stored in the cells, since
    // it picks the size and box here and the '#' cells in DrawObstacle.
    for (const CObstacle* o = map.GetFirstObstacle(); o; o = o->GetListNext(), ++label) {
        std::fprintf(out, "  obstacle %d: %d cells, %d corners (%d linked)\n", label, sizes[size_t(label)],
                     o->GetCornerCount(), o->CountLinked());
        DrawObstacle(out, map, o, label, boxes[size_t(label)]);
    }
}

// Placements of the map data per category and item, with the objects the map made of them.
void PrintObjects(std::FILE* out, const CBattleMap& map, const CMapData& data) {
    std::fprintf(out, "map objects: %zu placements, %d made\n", data.Placements().size(), map.GetMapObjectCount());
    for (int32_t type = 0; type < CBattleMap::kObjectCategories; ++type) {
        // Counted by the item numbers placed, whatever their size (the file is outside input).
        std::map<int32_t, int32_t> perItem;
        int32_t total = 0;
        for (const MapObjectPlacement& p : data.Placements()) {
            // Placements with a negative item or a type outside the categories are left out, so
            // the category totals can add up to less than the placement count above.
            if (p.Type != type || p.Reg < 0) continue;
            ++perItem[p.Reg];
            ++total;
        }
        std::fprintf(out, "  %s: %d\n", kCategoryNames[type], total);
        for (const auto& [reg, placed] : perItem) {
            // An item number missing from the list gives null here. Its placements are still
            // reported, with a note in place of the name.
            const CMapObjectListItem* item = map.GetListItem(type, reg);
            std::string name = item ? platform::Cp932ToUtf8(item->GetName()) : "(not in the list)";
            std::fprintf(out, "    %d %s: %d placed, %d made\n", reg, name.c_str(), placed,
                         map.GetPlacementCount(type, reg));
        }
    }
}

// One character per sector: '.' empty, 'w' walls, 'o' objects, 'B' both.
void PrintSectors(std::FILE* out, const CBattleMap& map, const CMapData& data) {
    const SectorTable& objects = data.SectorObjects();
    std::fprintf(out, "sectors: %d x %d; wall table %s, object table %s\n", map.GetSectorsX(), map.GetSectorsZ(),
                 map.HasSectorWalls() ? "present" : "absent", objects.empty() ? "absent" : "present");
    // These count table entries, not distinct things: a wall listed in three sectors adds three.
    int32_t wallRefs = 0, objectRefs = 0;
    for (int32_t sz = 0; sz < map.GetSectorsZ(); ++sz) {
        std::string line;
        for (int32_t sx = 0; sx < map.GetSectorsX(); ++sx) {
            // One unit inside the sector's corner, so that the lookup by position does not fall on
            // the border between two sectors.
            float x = float(sx) * CBattleMap::kSectorSize + 1.0f, z = float(sz) * CBattleMap::kSectorSize + 1.0f;
            const SectorWallEntry* walls = map.GetSectorEntry(x, z);
            // The object table is read directly, row by row: with 16 sectors across, sector (3, 1)
            // is entry 19. An absent or short table counts as no objects.
            size_t s = size_t(sz) * size_t(map.GetSectorsX()) + size_t(sx);
            int32_t wallCount = walls ? walls->Count : 0;
            int32_t objectCount = s < objects.size() ? int32_t(objects[s].size()) : 0;
            wallRefs += wallCount;
            objectRefs += objectCount;
            line += wallCount && objectCount ? 'B' : wallCount ? 'w' : objectCount ? 'o' : '.';
        }
        std::fprintf(out, "  %s\n", line.c_str());
    }
    std::fprintf(out, "sector entries: %d walls, %d objects\n", wallRefs, objectRefs);
}

}  // namespace

void PrintMapReport(std::FILE* out, const CBattleMap& map, const CMapData& data) {
    PrintSummary(out, map, data);
    PrintObstacles(out, map);
    PrintObjects(out, map, data);
    PrintSectors(out, map, data);
}

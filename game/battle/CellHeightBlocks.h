#pragma once
// The highest cell height of each square block of the map's cell grid, so that a line can pass
// over a whole stretch of cells with one comparison where the ground stays well below it.
#include <cstdint>
#include <vector>

#include "game/battle/MapData.h"

class CellHeightBlocks {
public:
    static constexpr int32_t kBlockCells = 16;

    // Recomputes every block from the row-major grid (cells.size() == width * height).
    void Build(const std::vector<MapCell>& cells, int32_t width, int32_t height);
    // The highest cell height in the inclusive rectangle, clipped to the grid; INT32_MIN when no
    // cell of it lies on the grid. The result may be higher than the rectangle's own cells (it
    // covers whole blocks), never lower.
    int32_t MaxIn(int32_t col0, int32_t row0, int32_t col1, int32_t row1) const;

private:
    int32_t m_width = 0;  // cells
    int32_t m_height = 0;
    int32_t m_blocksX = 0;
    int32_t m_blocksZ = 0;
    std::vector<int32_t> m_max;
};

#pragma once
// The highest cell height of each stretch of 8 cells along every row and along every column
// of the map's cell grid, so that a line can pass over a whole stretch of cells with a few
// comparisons where the ground stays below it.
#include <cstdint>
#include <vector>

#include "game/battle/MapData.h"

class CellHeightBlocks {
public:
    static constexpr int32_t kSpanCells = 8;

    // Recomputes every stretch from the row-major grid (cells.size() == width * height).
    void Build(const std::vector<MapCell>& cells, int32_t width, int32_t height);
    // The highest cell height of the inclusive rectangle, clipped to the grid, read from the
    // row stretches (alongRows) or the column stretches that cover it; INT32_MIN when no cell of
    // it lies on the grid. It may be higher than the rectangle's own cells, never lower.
    int32_t MaxIn(int32_t col0, int32_t row0, int32_t col1, int32_t row1, bool alongRows) const;
    // Names the cells of the last Build: every Build in the program gets a new one (never 0).
    uint64_t Stamp() const { return m_stamp; }

private:
    uint64_t m_stamp = 0;
    int32_t m_width = 0;  // cells
    int32_t m_height = 0;
    int32_t m_spansX = 0;  // stretches in a row
    int32_t m_spansZ = 0;  // stretches in a column
    std::vector<int32_t> m_rowMax;  // [row][col / kSpanCells]
    std::vector<int32_t> m_colMax;  // [col][row / kSpanCells]
};

#pragma once
// The highest cell height of each stretch of 8 cells along every row and along every column
// of the map's cell grid, so that a line can pass over a whole stretch of cells with a few
// comparisons where the ground stays below it.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/battle/MapData.h"

class CellHeightBlocks {
public:
    static constexpr int32_t kSpanCells = 8;
    static constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();

    // Recomputes every stretch from the row-major grid (cells.size() == width * height).
    void Build(const std::vector<MapCell>& cells, int32_t width, int32_t height);
    // The highest cell height of the inclusive rectangle, clipped to the grid, read from the
    // row stretches (alongRows) or the column stretches that cover it; INT32_MIN when no cell of
    // it lies on the grid. It may be higher than the rectangle's own cells, never lower.
    int32_t MaxIn(int32_t col0, int32_t row0, int32_t col1, int32_t row1, bool alongRows) const;
    // The same for a rectangle that lies within one stretch along the stretches read (a run of a
    // line of sight), read quicker.
    int32_t MaxInStretch(int32_t col0, int32_t row0, int32_t col1, int32_t row1, bool alongRows) const {
        return alongRows ? Along(true).MaxIn(col0, col1, row0, row1) : Along(false).MaxIn(row0, row1, col0, col1);
    }
    // The stretches of every row (alongRows) or every column.
    struct Stretches {
        const int32_t* maxima;
        size_t perLine;
        int32_t length, lines;  // cells along a line; lines
        // MaxInStretch of the cells along0..along1 (of one stretch) on lines across0..across1.
        int32_t MaxIn(int32_t along0, int32_t along1, int32_t across0, int32_t across1) const {
            if (std::max(along0, along1) < 0 || std::min(along0, along1) >= length) return kLowest;
            // Both ends share a stretch, and so does either one clamped to the grid.
            const int32_t first = std::max(std::min(across0, across1), 0);
            const int32_t last = std::min(std::max(across0, across1), lines - 1);
            return first > last ? kLowest : MaxInOnGrid(std::clamp(along0, 0, length - 1), first, last);
        }
        // The same for cells that all lie on the grid.
        int32_t MaxInOnGrid(int32_t along, int32_t across0, int32_t across1) const {
            const int32_t* top = maxima + size_t(along) / kSpanCells;
            const int32_t last = std::max(across0, across1);
            int32_t highest = kLowest;
            // Mostly a line or two: a plain loop.
#if defined(__clang__)
#pragma clang loop vectorize(disable) unroll(disable)
#endif
            for (int32_t line = std::min(across0, across1); line <= last; ++line) {
                highest = std::max(highest, top[size_t(line) * perLine]);
            }
            return highest;
        }
    };
    Stretches Along(bool alongRows) const {
        return alongRows ? Stretches{m_rowMax.data(), size_t(m_spansX), m_width, m_height}
                         : Stretches{m_colMax.data(), size_t(m_spansZ), m_height, m_width};
    }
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

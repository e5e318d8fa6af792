/*
 * Reduces the map's cell heights to maxima over stretches of 8 cells, kept once along rows and
 * once along columns. Build must run first, and again after heights change; MaxIn then takes the
 * highest of the stretches its rectangle touches, so its answer is an upper bound.
 */
#include "game/battle/CellHeightBlocks.h"

#include <algorithm>
#include <atomic>
#include <limits>

void CellHeightBlocks::Build(const std::vector<MapCell>& cells, int32_t width, int32_t height) {
    // Shared by all instances and atomic, so builds on several threads still get distinct stamps,
    // starting at 1.
    static std::atomic<uint64_t> builds{0};
    m_stamp = ++builds;
    // A cell count that disagrees with the size leaves a 0 x 0 grid, for which MaxIn returns
    // kLowest.
    const bool fits = width > 0 && height > 0 && cells.size() == size_t(width) * size_t(height);
    m_width = fits ? width : 0;
    m_height = fits ? height : 0;
    // Rounds up so that a short last stretch counts: 20 cells give (20 + 7) / 8 = 3.
    m_spansX = (m_width + kSpanCells - 1) / kSpanCells;
    m_spansZ = (m_height + kSpanCells - 1) / kSpanCells;
    m_rowMax.assign(size_t(m_height) * size_t(m_spansX), kLowest);
    m_colMax.assign(size_t(m_width) * size_t(m_spansZ), kLowest);
    for (int32_t row = 0; row < m_height; ++row) {
        for (int32_t col = 0; col < m_width; ++col) {
            const int32_t h = cells[size_t(row) * size_t(m_width) + size_t(col)].Height;
            int32_t& alongRow = m_rowMax[size_t(row) * size_t(m_spansX) + size_t(col / kSpanCells)];
            int32_t& alongCol = m_colMax[size_t(col) * size_t(m_spansZ) + size_t(row / kSpanCells)];
            alongRow = std::max(alongRow, h);
            alongCol = std::max(alongCol, h);
        }
    }
}

int32_t CellHeightBlocks::MaxIn(int32_t col0, int32_t row0, int32_t col1, int32_t row1, bool alongRows) const {
    int32_t top = kLowest;
    const int32_t c0 = std::max(std::min(col0, col1), 0), c1 = std::min(std::max(col0, col1), m_width - 1);
    const int32_t r0 = std::max(std::min(row0, row1), 0), r1 = std::min(std::max(row0, row1), m_height - 1);
    if (c0 > c1 || r0 > r1) {
        return top;
    }
    // Lines (rows, or columns) across the rectangle, and the stretches of each it touches.
    const int32_t first = alongRows ? r0 : c0, last = alongRows ? r1 : c1;
    // Columns 6 to 9 touch stretches 0 and 1, so cells 0 to 15 count.
    const int32_t spanFirst = (alongRows ? c0 : r0) / kSpanCells, spanLast = (alongRows ? c1 : r1) / kSpanCells;
    const std::vector<int32_t>& spans = alongRows ? m_rowMax : m_colMax;
    const size_t perLine = size_t(alongRows ? m_spansX : m_spansZ);
    for (int32_t line = first; line <= last; ++line) {
        const int32_t* maxima = &spans[size_t(line) * perLine];
        for (int32_t span = spanFirst; span <= spanLast; ++span) {
            top = std::max(top, maxima[span]);
        }
    }
    return top;
}

#include "game/battle/CellHeightBlocks.h"

#include <algorithm>
#include <limits>

void CellHeightBlocks::Build(const std::vector<MapCell>& cells, int32_t width, int32_t height) {
    const bool fits = width > 0 && height > 0 && cells.size() == size_t(width) * size_t(height);
    m_width = fits ? width : 0;
    m_height = fits ? height : 0;
    m_blocksX = (m_width + kBlockCells - 1) / kBlockCells;
    m_blocksZ = (m_height + kBlockCells - 1) / kBlockCells;
    m_max.assign(size_t(m_blocksX) * size_t(m_blocksZ), std::numeric_limits<int32_t>::min());
    for (int32_t row = 0; row < m_height; ++row) {
        int32_t* blocks = &m_max[size_t(row / kBlockCells) * size_t(m_blocksX)];
        const MapCell* line = &cells[size_t(row) * size_t(m_width)];
        for (int32_t col = 0; col < m_width; ++col) {
            int32_t& top = blocks[col / kBlockCells];
            top = std::max(top, line[col].Height);
        }
    }
}

int32_t CellHeightBlocks::MaxIn(int32_t col0, int32_t row0, int32_t col1, int32_t row1) const {
    int32_t top = std::numeric_limits<int32_t>::min();
    const int32_t c0 = std::max(std::min(col0, col1), 0), c1 = std::min(std::max(col0, col1), m_width - 1);
    const int32_t r0 = std::max(std::min(row0, row1), 0), r1 = std::min(std::max(row0, row1), m_height - 1);
    if (c0 > c1 || r0 > r1) {
        return top;
    }
    for (int32_t bz = r0 / kBlockCells; bz <= r1 / kBlockCells; ++bz) {
        const int32_t* blocks = &m_max[size_t(bz) * size_t(m_blocksX)];
        for (int32_t bx = c0 / kBlockCells; bx <= c1 / kBlockCells; ++bx) {
            top = std::max(top, blocks[bx]);
        }
    }
    return top;
}

// Obstacles of the battle map: the blocked cells grouped by connection (diagonal contact
// included) and the convex corners around each group, chained along its outline.
#include "game/battle/BattleMap.h"

#include "game/battle/Obstacle.h"

#include <numeric>
#include <unordered_map>

namespace {

// Union-find over provisional labels.
class LabelSets {
public:
    int32_t Make() {
        m_parent.push_back(int32_t(m_parent.size()));
        return m_parent.back();
    }
    int32_t Find(int32_t a) {
        while (m_parent[size_t(a)] != a) {
            m_parent[size_t(a)] = m_parent[size_t(m_parent[size_t(a)])];
            a = m_parent[size_t(a)];
        }
        return a;
    }
    void Join(int32_t a, int32_t b) {
        a = Find(a);
        b = Find(b);
        if (a != b) m_parent[size_t(std::max(a, b))] = std::min(a, b);
    }

private:
    std::vector<int32_t> m_parent;
};

// Walk directions: 0 +row, 1 +col, 2 -row, 3 -col.
constexpr int32_t kStep[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
// On meeting a blocked cell: the new direction and the diagonal move.
constexpr int32_t kTurn[4][3] = {{3, -1, -1}, {0, -1, 1}, {1, 1, 1}, {2, 1, -1}};
// By corner code: the walk's start direction and its first cell's offset from the corner.
constexpr int32_t kStart[4][3] = {{1, 2, 0}, {2, 0, -2}, {3, -2, 0}, {0, 0, 2}};

// Walks along the obstacle's side from the corner until `find` (col, row, direction) names the
// next corner; null when the walk leaves the grid (or runs past its bound).
template <class Find>
CObstacleOutline* WalkOutline(const CBattleMap& map, const CObstacleOutline* corner, Find find) {
    int32_t code = corner->GetCode() & 3;
    int32_t dir = kStart[code][0];
    int32_t x = corner->GetCol() + kStart[code][1];
    int32_t z = corner->GetRow() + kStart[code][2];
    const int32_t w = map.GetCellsX(), h = map.GetCellsZ();
    // A walk that ends meets each cell at most once per direction.
    const int64_t limit = 4 * int64_t(w) * int64_t(h);
    for (int64_t steps = 0; steps < limit && x >= 0 && z >= 0 && x < w && z < h; ++steps) {
        if (map.IsBlockedCell(x, z)) {
            const int32_t* turn = kTurn[dir];
            dir = turn[0];
            x += turn[1];
            z += turn[2];
            continue;
        }
        if (CObstacleOutline* found = find(x, z, dir)) return found;
        x += kStep[dir][0];
        z += kStep[dir][1];
    }
    return nullptr;
}

uint64_t CornerKey(int32_t col, int32_t row, int32_t code) {
    return (uint64_t(uint32_t(row)) << 34) | (uint64_t(uint32_t(col)) << 2) | uint64_t(code & 3);
}

}  // namespace

void CBattleMap::ClearObstacles() {
    m_obstacles.ReleaseAll();
    m_obstacleIndex.clear();
}

void CBattleMap::MergeObstacleLabels(int32_t from, int32_t to) {
    for (MapCell& cell : m_cells) {
        if (cell.Obstacle == from) {
            cell.Obstacle = to;
        } else if (cell.Obstacle > from) {
            --cell.Obstacle;
        }
    }
}

bool CBattleMap::BuildObstacleOutlines() {
    if (m_cells.empty()) return false;
    ClearObstacles();
    LabelObstacles();
    int32_t labels = 0;
    for (const MapCell& cell : m_cells) labels = std::max(labels, cell.Obstacle + 1);
    std::vector<std::vector<int32_t>> cellsByLabel(static_cast<size_t>(labels));
    for (size_t i = 0; i < m_cells.size(); ++i) {
        if (m_cells[i].Obstacle >= 0) cellsByLabel[size_t(m_cells[i].Obstacle)].push_back(int32_t(i));
    }
    MakeCorners(cellsByLabel);
    LinkCorners();
    return true;
}

// Labels the 8-connected groups of blocked cells 0, 1, ... in the row-major order of each
// group's first cell: the numbering a merge-as-you-go pass over the grid gives.
void CBattleMap::LabelObstacles() {
    for (MapCell& cell : m_cells) cell.Obstacle = -1;
    LabelSets sets;
    constexpr int32_t kSeen[4][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}};
    for (int32_t row = 0; row < m_height; ++row) {
        for (int32_t col = 0; col < m_width; ++col) {
            if (!IsBlockedCell(col, row)) continue;
            int32_t label = -1;
            for (const auto& d : kSeen) {
                const MapCell* n = GetCellPtrAt(col + d[0], row + d[1]);
                if (!n || n->Obstacle < 0) continue;
                if (label < 0) {
                    label = n->Obstacle;
                } else {
                    sets.Join(label, n->Obstacle);
                }
            }
            m_cells[size_t(row) * size_t(m_width) + size_t(col)].Obstacle = label >= 0 ? label : sets.Make();
        }
    }
    // Provisional labels were made in row-major order of first cells; a group's root is its
    // smallest label, so numbering the roots in order gives the final labels.
    std::vector<int32_t> number;
    for (MapCell& cell : m_cells) {
        if (cell.Obstacle < 0) continue;
        int32_t root = sets.Find(cell.Obstacle);
        if (size_t(root) >= number.size()) number.resize(size_t(root) + 1, -1);
        if (number[size_t(root)] < 0) number[size_t(root)] = 0;  // marked; numbered below
        cell.Obstacle = root;
    }
    int32_t next = 0;
    for (int32_t& n : number) {
        if (n >= 0) n = next++;
    }
    for (MapCell& cell : m_cells) {
        if (cell.Obstacle >= 0) cell.Obstacle = number[size_t(cell.Obstacle)];
    }
}

// The corners of each group, its cells in row-major order.
void CBattleMap::MakeCorners(const std::vector<std::vector<int32_t>>& cellsByLabel) {
    // Neighbour offsets b0 ... b7.
    constexpr int32_t kAround[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
    // Corner code by the three neighbours that must be free, in the order corners are added.
    constexpr int32_t kCorners[4][4] = {{3, 0, 1, 7}, {0, 2, 1, 3}, {1, 4, 5, 3}, {2, 6, 5, 7}};
    for (const std::vector<int32_t>& cells : cellsByLabel) {
        auto* obstacle = new CObstacle;
        m_obstacles.AddTail(obstacle);
        m_obstacleIndex.push_back(obstacle);
        for (int32_t index : cells) {
            int32_t col = index % m_width;
            int32_t row = index / m_width;
            bool blocked[8];
            for (int32_t b = 0; b < 8; ++b) blocked[b] = IsBlockedCell(col + kAround[b][0], row + kAround[b][1]);
            for (const auto& c : kCorners) {
                if (blocked[c[1]] || blocked[c[2]] || blocked[c[3]]) continue;
                int32_t code = c[0];
                obstacle->AddCorner(new CObstacleOutline(code, col + CObstacleOutline::kOffsets[code][0],
                                                         row + CObstacleOutline::kOffsets[code][1]));
            }
        }
    }
}

CObstacleOutline* CBattleMap::FindNextCorner(const CObstacle* obstacle, const CObstacleOutline* corner) const {
    if (!obstacle || !corner) return nullptr;
    return WalkOutline(*this, corner, [&](int32_t x, int32_t z, int32_t dir) { return obstacle->FindCorner(x, z, dir); });
}

// FindNextCorner with a table of corners instead of a search of the list: a corner's cell and
// code name one blocked cell, so at most one corner has them.
void CBattleMap::LinkCorners() {
    std::unordered_map<uint64_t, CObstacleOutline*> corners;
    for (CObstacle* o = GetFirstObstacle(); o; o = o->GetListNext()) {
        for (CObstacleOutline* c = o->GetFirstCorner(); c; c = c->GetListNext()) {
            corners.emplace(CornerKey(c->GetCol(), c->GetRow(), c->GetCode()), c);
        }
    }
    for (CObstacle* o = GetFirstObstacle(); o; o = o->GetListNext()) {
        for (CObstacleOutline* c = o->GetFirstCorner(); c; c = c->GetListNext()) {
            CObstacleOutline* next = WalkOutline(*this, c, [&](int32_t x, int32_t z, int32_t dir) -> CObstacleOutline* {
                auto found = corners.find(CornerKey(x, z, dir));
                return found != corners.end() && o->Holds(found->second) ? found->second : nullptr;
            });
            c->SetNext(next);
            if (next) next->SetPrev(c);
        }
    }
}

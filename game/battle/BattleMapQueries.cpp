// The questions units, projectiles and the AI ask the battle map.
#include "game/battle/BattleMap.h"

#include "engine/render/LandScape.h"
#include "game/battle/MapWall.h"
#include "game/battle/Obstacle.h"
#include "game/battle/SteerRequest.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// trunc(v) as an i32, clamped; NaN gives the lowest value.
int32_t TruncClamped(double v) {
    constexpr double kLow = double(std::numeric_limits<int32_t>::min());
    constexpr double kHigh = double(std::numeric_limits<int32_t>::max());
    if (!(v > kLow)) return std::numeric_limits<int32_t>::min();
    if (v >= kHigh) return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

// The grid line of FindBlockedCell; calls test(col, row) for each cell until it answers true.
template <class Test>
bool WalkGridLine(int32_t c0, int32_t r0, int32_t c1, int32_t r1, Test test) {
    int32_t dx = c1 - c0;
    int32_t dz = r1 - r0;
    int32_t ax = std::abs(dx);
    int32_t az = std::abs(dz);
    if (az <= ax) {
        if (c0 == c1) return false;
        int32_t stepCol = dx >= 0 ? 1 : -1;
        int32_t stepRow = dz >= 0 ? 1 : -1;
        int32_t e = 2 * az - ax;
        for (int32_t col = c0, row = r0;; col += stepCol) {
            if (e > 0) {
                row += stepRow;
                e += 2 * (az - ax);
            } else {
                e += 2 * az;
            }
            if (test(col, row)) return true;
            if (col == c1) return false;
        }
    }
    int32_t stepCol = dx >= 0 ? 1 : -1;
    int32_t stepRow = dz >= 0 ? 1 : -1;
    int32_t e = 2 * ax - az;
    for (int32_t row = r0, col = c0;; row += stepRow) {
        if (e > 0) {
            col += stepCol;
            e += 2 * (ax - az);
        } else {
            e += 2 * ax;
        }
        if (test(col, row)) return true;
        if (row == r1) return false;
    }
}

struct RingWalk {
    bool Reaches = false;
    double Total = 0.0;
    double Rest = 0.0;
};

double CentreX(const CObstacleOutline* c) { return double(c->GetCol() * 4 + 2); }
double CentreZ(const CObstacleOutline* c) { return double(c->GetRow() * 4 + 2); }

void AimAt(SteerRequest* request, const CObstacleOutline* corner) {
    request->Target.x = float(corner->GetCol() * 4 + 2);
    request->Target.z = float(corner->GetRow() * 4 + 2);
}

}  // namespace

float CBattleMap::GetGroundHeight(float x, float z, CVector3* normal) const {
    return m_terrain ? m_terrain->GetHeightAt(x, z, normal) : 0.0f;
}

float CBattleMap::GetTerrainHeight(int32_t x, int32_t z) const { return m_terrain ? m_terrain->GetHeight(x, z) : 0.0f; }

bool CBattleMap::HitTerrain(const CVector3* start, const CVector3* direction, const void* unused1,
                            const void* unused2, CVector3* hit) const {
    return m_terrain && m_terrain->HitSegment(start, direction, unused1, unused2, hit);
}

bool CBattleMap::GetCellAt(int32_t col, int32_t row, MapCell* out) const {
    const MapCell* cell = GetCellPtrAt(col, row);
    if (!cell || !out) return false;
    *out = *cell;
    return true;
}

bool CBattleMap::GetCell(float x, float z, MapCell* out) const { return GetCellAt(CellIndex(x), CellIndex(z), out); }

const MapCell* CBattleMap::GetCellPtrAt(int32_t col, int32_t row) const {
    if (!InGrid(col, row) || m_cells.empty()) return nullptr;
    return &m_cells[size_t(row) * size_t(m_width) + size_t(col)];
}

MapCell* CBattleMap::GetCellPtrAt(int32_t col, int32_t row) {
    m_heightBlocksStale = true;  // the caller may change the cell
    return const_cast<MapCell*>(static_cast<const CBattleMap*>(this)->GetCellPtrAt(col, row));
}

MapCell* CBattleMap::GetCellPtr(float x, float z) { return GetCellPtrAt(CellIndex(x), CellIndex(z)); }

bool CBattleMap::IsBlockedCell(int32_t col, int32_t row) const {
    const MapCell* cell = GetCellPtrAt(col, row);
    return !cell || (cell->Flags & kBlockedMask) != 0;
}

bool CBattleMap::IsBlocked(float x, float z) const { return IsBlockedCell(CellIndex(x), CellIndex(z)); }

// Two passes compare the line with the integer cell heights, from each end. Cells off the grid
// do not block; with both points in one cell that cell is tested against each end's height.
// Each pass goes in runs that end where the stretches of the height table end: the line's
// height changes monotonically along a pass, so a run whose cells all lie at or below the
// run's lower end cannot block and is passed over without looking at each of its cells.
bool CBattleMap::HasLineOfSight(float x1, float y1, float z1, float x2, float y2, float z2) const {
    return LineOverBlocks(PlanSight(SightEndAt(x1, y1, z1), SightEndAt(x2, y2, z2)));
}

bool CBattleMap::HasLineOfSight(float x1, float y1, float z1, float x2, float y2, float z2, SightPath* path) const {
    return HasLineOfSight(SightEndAt(x1, y1, z1), SightEndAt(x2, y2, z2), path);
}

bool CBattleMap::HasLineOfSight(const SightEnd& a, const SightEnd& b, SightPath* path) const {
    if (path && KeptAnswerHolds(a, b, *path)) return path->LastClear;
    const SightLine line = PlanSight(a, b);
    if (!path) return LineOverBlocks(line);
    const bool kept = path->CellsStamp == m_heightBlocks.Stamp() && path->Col1 == line.col1 &&
                      path->Row1 == line.row1 && path->Col2 == line.col2 && path->Row2 == line.row2;
    return kept ? LineOverPath(line, *path) : LineOverNewPath(line, *path);
}

bool CBattleMap::KeptAnswerHolds(const SightEnd& a, const SightEnd& b, const SightPath& path) const {
    if (!(path.Leeway > 0.0) || m_heightBlocksStale || path.CellsStamp != m_heightBlocks.Stamp()) return false;
    if (a.col != path.Col1 || a.row != path.Row1 || b.col != path.Col2 || b.row != path.Row2) return false;
    const float y1 = a.y, y2 = b.y;
    // Finite heights, as for a line whose runs may be passed over (the height change per step,
    // a finite difference over at least one step, is then finite too).
    if (!std::isfinite(y1) || !std::isfinite(y2) || !std::isfinite(y2 - y1)) return false;
    // Between the same cells, the line at every step moves by no more than its ends do. The
    // rounding of the line's heights is bounded by a few float steps of the end heights.
    const double moved = std::max(std::fabs(double(y1) - double(path.LastY1)), std::fabs(double(y2) - double(path.LastY2)));
    const double rounding = 1.0e-6 * (std::fabs(double(y1)) + std::fabs(double(y2)) + std::fabs(double(path.LastY1)) +
                                      std::fabs(double(path.LastY2)) + 1.0);
    return moved + rounding < path.Leeway;
}

CBattleMap::SightLine CBattleMap::PlanSight(const SightEnd& a, const SightEnd& b) const {
    const float y1 = a.y, y2 = b.y;
    SightLine line{};
    line.col1 = a.col;
    line.row1 = a.row;
    line.col2 = b.col;
    line.row2 = b.row;
    int32_t dc = line.col2 - line.col1, dr = line.row2 - line.row1;
    bool alongColumns = int64_t(dc) * dc >= int64_t(dr) * dr;
    int32_t n = alongColumns ? dc : dr;
    float s = 0.0f;
    float h = 0.0f;
    if (n != 0) {
        s = alongColumns ? float(dr) / float(dc) : float(dc) / float(dr);
        h = (y2 - y1) / float(n);
    }
    if (m_heightBlocksStale) {
        m_heightBlocks.Build(m_cells, m_width, m_height);
        m_heightBlocksStale = false;
    }
    // From the far end the steps and the height change run backwards: y2 - k*h is y2 + k*(-h).
    line.passes[0] = {line.col1, line.row1, 1, alongColumns, s, y1, h};
    line.passes[1] = {line.col2, line.row2, -1, alongColumns, s, y2, -h};
    line.runsSkippable = std::isfinite(y1) && std::isfinite(y2) && std::isfinite(h);
    line.n = n;
    line.step = n < 0 ? -1 : 1;
    return line;
}

template <class Visit>
bool CBattleMap::ForEachRun(const SightPass& pass, int32_t n, Visit visit) {
    const int32_t step = n < 0 ? -1 : 1;
    for (int32_t i = 0;; i += step) {
        const int32_t j = i + step * std::min((n - i) * step, pass.LeftInSpan(i, step));
        if (!visit(i, j)) return false;
        if (j == n) return true;
        i = j;
    }
}

bool CBattleMap::LineOverBlocks(const SightLine& line) const {
    for (const SightPass& pass : line.passes) {
        const bool clear = ForEachRun(pass, line.n, [&](int32_t i, int32_t j) {
            return (line.runsSkippable && RunClear(pass, i, j)) || !RunBlocked(pass, i, j, line.step);
        });
        if (!clear) return false;
    }
    return true;
}

bool CBattleMap::LineOverPath(const SightLine& line, SightPath& path) const {
    // The leeway is the least height of the line above the cells it passed, or how far the
    // blocking cell found rises above the line.
    double leeway = std::numeric_limits<double>::infinity();
    bool clear = true;
    SightPath::Run* run = path.Runs->data();
    for (int p = 0; p < 2 && clear; ++p) {
        const SightPass& pass = line.passes[p];
        int32_t i = 0;
        for (const SightPath::Run* end = run + path.RunsOfPass[p]; run != end && clear; ++run) {
            clear = LineOverRun(line, pass, i, *run, leeway);
            i = run->Last + line.step;
        }
    }
    KeepAnswer(line, clear, leeway, path);
    return clear;
}

bool CBattleMap::LineOverNewPath(const SightLine& line, SightPath& path) const {
    std::unique_ptr<SightPath::RunList> list = std::move(path.Runs);
    path = SightPath{};
    path.Runs = list ? std::move(list) : std::make_unique<SightPath::RunList>();
    // Both passes cross the same stretches along the main axis, one run each.
    const int32_t major1 = line.passes[0].alongColumns ? line.col1 : line.row1;
    const int32_t major2 = line.passes[0].alongColumns ? line.col2 : line.row2;
    const int32_t runsPerPass = std::abs((major1 >> 3) - (major2 >> 3)) + 1;
    static_assert(CellHeightBlocks::kSpanCells == 8);
    if (runsPerPass > SightPath::kMaxRuns / 2) return LineOverBlocks(line);  // too long to keep
    // Every run is kept, also those after the cell that blocks.
    double leeway = std::numeric_limits<double>::infinity();
    bool clear = true;
    SightPath::Run* run = path.Runs->data();
    // Every cell of a line between two cells on the grid lies on it too.
    const bool onGrid = InGrid(line.col1, line.row1) && InGrid(line.col2, line.row2);
    for (const SightPass& pass : line.passes) {
        const CellHeightBlocks::Stretches stretches = m_heightBlocks.Along(pass.alongColumns);
        const int32_t majorStart = pass.alongColumns ? pass.startCol : pass.startRow;
        const int32_t acrossStart = pass.alongColumns ? pass.startRow : pass.startCol;
        int32_t left = pass.LeftInSpan(0, line.step);
        for (int32_t i = 0;; i += line.step, ++run) {
            const int32_t j = i + line.step * std::min((line.n - i) * line.step, left);
            left = CellHeightBlocks::kSpanCells - 1;  // the later runs start where a stretch starts
            const int32_t acrossI = acrossStart + pass.sign * pass.AcrossOf(i);
            const int32_t acrossJ = acrossStart + pass.sign * pass.AcrossOf(j);
            const int32_t majorI = majorStart + pass.sign * i;
            *run = {onGrid ? stretches.MaxInOnGrid(majorI, acrossI, acrossJ)
                           : stretches.MaxIn(majorI, majorStart + pass.sign * j, acrossI, acrossJ),
                    j};
            if (clear) clear = LineOverRun(line, pass, i, *run, leeway);
            if (j == line.n) break;
            i = j;
        }
        ++run;
    }
    path.RunsOfPass[0] = path.RunsOfPass[1] = uint8_t(runsPerPass);
    path.Col1 = line.col1;
    path.Row1 = line.row1;
    path.Col2 = line.col2;
    path.Row2 = line.row2;
    path.CellsStamp = m_heightBlocks.Stamp();
    KeepAnswer(line, clear, leeway, path);
    return clear;
}

bool CBattleMap::LineOverRun(const SightLine& line, const SightPass& pass, int32_t i, SightPath::Run& run,
                             double& leeway) const {
    const int32_t j = run.Last;
    const double low = std::min(pass.LineHeight(i), pass.LineHeight(j));
    double runLeeway = low - double(run.Top);
    if (!(line.runsSkippable && run.Top <= TruncClamped(low))) {
        RunLook look{};
        if (RunBlocked(pass, i, j, line.step, &look)) {
            leeway = look.leeway;
            return false;
        }
        runLeeway = look.leeway;
        run.Top = look.top;
    }
    leeway = std::min(leeway, runLeeway);
    return true;
}

void CBattleMap::KeepAnswer(const SightLine& line, bool clear, double leeway, SightPath& path) {
    path.LastY1 = line.passes[0].startHeight;
    path.LastY2 = line.passes[1].startHeight;
    path.Leeway = line.runsSkippable ? leeway : -1.0;
    path.LastClear = clear;
}

void CBattleMap::SightPass::CellOf(int32_t k, int32_t* col, int32_t* row) const {
    const int32_t along = sign * k;
    const int32_t across = sign * AcrossOf(k);
    *col = startCol + (alongColumns ? along : across);
    *row = startRow + (alongColumns ? across : along);
}

int32_t CBattleMap::SightPass::LeftInSpan(int32_t k, int32_t step) const {
    constexpr int32_t kSpan = CellHeightBlocks::kSpanCells;
    const int32_t major = (alongColumns ? startCol : startRow) + sign * k;
    const int32_t place = (major % kSpan + kSpan) % kSpan;
    return sign * step > 0 ? kSpan - 1 - place : place;
}

double CBattleMap::SightPass::LineHeight(int32_t k) const { return double(startHeight + float(k) * rise) + 0.5; }

bool CBattleMap::RunClear(const SightPass& pass, int32_t i, int32_t j) const {
    int32_t colI = 0, rowI = 0, colJ = 0, rowJ = 0;
    pass.CellOf(i, &colI, &rowI);
    pass.CellOf(j, &colJ, &rowJ);
    const double low = std::min(pass.LineHeight(i), pass.LineHeight(j));
    return m_heightBlocks.MaxIn(colI, rowI, colJ, rowJ, pass.alongColumns) <= TruncClamped(low);
}

bool CBattleMap::RunBlocked(const SightPass& pass, int32_t i, int32_t j, int32_t step, RunLook* look) const {
    int32_t colI = 0, rowI = 0, colJ = 0, rowJ = 0;
    pass.CellOf(i, &colI, &rowI);
    pass.CellOf(j, &colJ, &rowJ);
    const double hi = pass.LineHeight(i), hj = pass.LineHeight(j);
    constexpr double kSafe = 2.0e9;  // heights that truncate to an i32 as they are
    const bool direct = InGrid(colI, rowI) && InGrid(colJ, rowJ) && !m_cells.empty() && hi > -kSafe &&
                        hi < kSafe && hj > -kSafe && hj < kSafe;
    double above = std::numeric_limits<double>::infinity();
    int32_t top = std::numeric_limits<int32_t>::min();
    for (int32_t k = i;; k += step) {
        int32_t col = 0, row = 0;
        pass.CellOf(k, &col, &row);
        const MapCell* cell = direct ? &m_cells[size_t(row) * size_t(m_width) + size_t(col)] : GetCellPtrAt(col, row);
        if (cell) {
            // On the grid with heights in range the height truncates without clamping.
            const double h = pass.LineHeight(k);
            if (cell->Height > (direct ? int32_t(h) : TruncClamped(h))) {
                if (look) look->leeway = double(cell->Height) - 1.0 - h;  // blocked while the line stays below
                return true;
            }
            above = std::min(above, h - double(cell->Height));
            top = std::max(top, cell->Height);
        }
        if (k == j) {
            if (look) *look = {above, top};
            return false;
        }
    }
}

int32_t CBattleMap::CheckArea(const CVector3* position) const {
    float size = 1024.0f * float(m_sizeClass + 1);
    float x = position->x;
    float z = position->z;
    auto within = [&](float band) { return x < band || x > size - band || z < band || z > size - band; };
    if (within(300.0f)) return 2;
    if (within(350.0f)) return 1;
    return 0;
}

const SectorObjectNode* CBattleMap::GetSectorObjects(float x, float z) const {
    int32_t sx = SectorIndex(x), sz = SectorIndex(z);
    if (m_sectorObjects.empty() || sx < 0 || sz < 0 || sx >= m_sectorsX || sz >= m_sectorsZ) return nullptr;
    return m_sectorObjects[size_t(sz) * size_t(m_sectorsX) + size_t(sx)];
}

const SectorWallEntry* CBattleMap::GetSectorEntry(float x, float z) const {
    int32_t sx = SectorIndex(x), sz = SectorIndex(z);
    if (m_sectorWalls.empty() || sx < 0 || sz < 0 || sx >= m_sectorsX || sz >= m_sectorsZ) return nullptr;
    return &m_sectorWalls[size_t(sz) * size_t(m_sectorsX) + size_t(sx)];
}

int32_t CBattleMap::FindBlockedCell(int32_t col0, int32_t row0, int32_t col1, int32_t row1, int32_t* outCol,
                                    int32_t* outRow) const {
    if (m_cells.empty()) return 0;
    bool found = WalkGridLine(col0, row0, col1, row1, [&](int32_t col, int32_t row) {
        if (!IsBlockedCell(col, row)) return false;
        if (outCol) *outCol = col;
        if (outRow) *outRow = row;
        return true;
    });
    return found ? 1 : 0;
}

double CBattleMap::Distance(double x1, double z1, double x2, double z2) {
    return std::sqrt((x1 - x2) * (x1 - x2) + (z1 - z2) * (z1 - z2));
}

const CObstacle* CBattleMap::ObstacleOfCell(int32_t col, int32_t row) const {
    const MapCell* cell = GetCellPtrAt(col, row);
    return cell ? GetObstacle(cell->Obstacle) : nullptr;
}

int32_t CBattleMap::SteerAroundObstacles(SteerRequest* request) const {
    const float px = request->Position.x, pz = request->Position.z;
    const float gx = request->Goal.x, gz = request->Goal.z;
    int32_t c0 = CellIndex(px), r0 = CellIndex(pz);
    int32_t c1 = CellIndex(gx), r1 = CellIndex(gz);
    auto headForGoal = [&] {
        request->Target.x = gx;
        request->Target.z = gz;
        request->Obstacle = nullptr;
        request->Corner = nullptr;
        return 1;
    };
    if (IsBlockedCell(c0, r0)) return headForGoal();
    int32_t bc = 0, br = 0;
    if (!FindBlockedCell(c0, r0, c1, r1, &bc, &br)) return headForGoal();

    // A line that leaves the grid (or meets a cell of no obstacle) has no way round: stand.
    CObstacle* obstacle = const_cast<CObstacle*>(ObstacleOfCell(bc, br));
    if (!obstacle) {
        request->Target.x = px;
        request->Target.z = pz;
        request->Obstacle = nullptr;
        request->Corner = nullptr;
        return 1;
    }

    if (obstacle == request->Obstacle && request->Corner) {
        CObstacleOutline* corner = request->Corner;
        CObstacleOutline* forward = request->Direction == 1 ? corner->GetNext() : corner->GetPrev();
        CObstacleOutline* backward = request->Direction == 1 ? corner->GetPrev() : corner->GetNext();
        if (forward) {
            corner = forward;
        } else if (backward) {
            request->Direction = request->Direction == 1 ? 0 : 1;
            corner = backward;
        }
        // A corner linked neither way stays the target.
        request->Corner = corner;
        AimAt(request, corner);
        return 1;
    }

    request->Obstacle = obstacle;
    CObstacleOutline* best = nullptr;
    double bestCost = 4294967295.0;
    for (CObstacleOutline* c = obstacle->GetFirstCorner(); c; c = c->GetListNext()) {
        if (FindBlockedCell(c0, r0, c->GetCol(), c->GetRow(), nullptr, nullptr)) continue;
        double cost = Distance(px, pz, CentreX(c), CentreZ(c)) + Distance(gx, gz, CentreX(c), CentreZ(c));
        if (cost < bestCost) {
            bestCost = cost;
            best = c;
        }
    }
    if (!best) {
        request->Target.x = px;
        request->Target.z = pz;
        request->Corner = nullptr;
        return 1;
    }
    request->Corner = best;
    AimAt(request, best);
    ChooseDirection(request, obstacle, c1, r1);
    return 1;
}

// Walks the ring both ways from the chosen corner and picks the way that reaches the goal
// sooner (a way that reaches beats one that does not unless it is 1.5 times longer).
void CBattleMap::ChooseDirection(SteerRequest* request, const CObstacle* obstacle, int32_t goalCol,
                                 int32_t goalRow) const {
    const double gx = request->Goal.x, gz = request->Goal.z;
    auto walk = [&](bool alongNext) {
        RingWalk result;
        const CObstacleOutline* corner = request->Corner;
        float walked = 0.0f;
        for (int32_t step = 0; step < obstacle->GetCornerCount(); ++step) {
            const CObstacleOutline* following = alongNext ? corner->GetNext() : corner->GetPrev();
            if (!following) break;
            walked = float(double(walked) +
                           Distance(CentreX(corner), CentreZ(corner), CentreX(following), CentreZ(following)));
            corner = following;
            int32_t bc = 0, br = 0;
            bool blocked = FindBlockedCell(corner->GetCol(), corner->GetRow(), goalCol, goalRow, &bc, &br) != 0;
            if (blocked && ObstacleOfCell(bc, br) == obstacle) continue;
            double rest = Distance(CentreX(corner), CentreZ(corner), gx, gz);
            result.Reaches = !blocked;
            result.Total = double(walked) + rest;
            result.Rest = rest;
            break;
        }
        return result;
    };
    RingWalk next = walk(true);
    RingWalk prev = walk(false);
    if (next.Reaches && prev.Reaches) {
        request->Direction = prev.Total > next.Total ? 1 : 0;
    } else if (prev.Reaches) {
        request->Direction = 1.5 * next.Total < prev.Total ? 1 : 0;
    } else if (next.Reaches) {
        request->Direction = 1.5 * prev.Total < next.Total ? 0 : 1;
    } else {
        request->Direction = prev.Rest > next.Rest ? 1 : 0;
    }
}

bool CBattleMap::AddWall(int32_t col0, int32_t row0, int32_t col1, int32_t row1) {
    float x1 = float(col0) * kCellSize, z1 = float(row0) * kCellSize;
    float x2 = float(col1) * kCellSize, z2 = float(row1) * kCellSize;
    for (CMapWall* w = GetFirstWall(); w; w = static_cast<CMapWall*>(w->GetNext())) {
        if (w->X1 == x1 && w->Z1 == z1 && w->X2 == x2 && w->Z2 == z2) return true;
    }
    m_walls.AddTail(new CMapWall(x1, z1, x2, z2));
    return true;
}

// The sector lists still name a removed wall: it is kept until the map is cleared.
bool CBattleMap::RemoveWallsAt(int32_t col, int32_t row) {
    float x = float(col) * kCellSize, z = float(row) * kCellSize;
    bool removed = false;
    CMapWall* w = GetFirstWall();
    while (w) {
        CMapWall* following = static_cast<CMapWall*>(w->GetNext());
        if ((w->X1 == x && w->Z1 == z) || (w->X2 == x && w->Z2 == z)) {
            m_walls.Erase(w);
            m_removedWalls.AddTail(w);
            removed = true;
        }
        w = following;
    }
    return removed;
}

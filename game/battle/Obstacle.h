#pragma once
// Obstacles of the battle map: connected groups of blocked cells (diagonal contact included),
// each with the convex corners around it. A corner names the free cell diagonally outside
// one of the group's cells; steering aims at that cell's centre. The corners of one obstacle
// are chained along its outline by their next and previous links.
#include "engine/core/RefList.h"
#include "engine/core/RefObject.h"

#include <cstdint>

// A corner as a table entry: code 0-3 and the free cell it names.
struct ObstacleCorner {
    int32_t Code;
    int32_t Col;
    int32_t Row;
};

class CObstacleOutline : public CRefObject {
public:
    // Offsets (col, row) from the corner's blocked cell to the corner, by corner code.
    static constexpr int32_t kOffsets[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};

    CObstacleOutline(int32_t code, int32_t col, int32_t row) : m_code(code), m_col(col), m_row(row) {}

    int32_t GetCode() const { return m_code; }
    void GetCell(int32_t* col, int32_t* row) const;
    int32_t GetCol() const { return m_col; }
    int32_t GetRow() const { return m_row; }
    // Along the outline (not the obstacle's list order).
    CObstacleOutline* GetNext() const { return m_nextCorner; }
    CObstacleOutline* GetPrev() const { return m_prevCorner; }
    void SetNext(CObstacleOutline* corner) { m_nextCorner = corner; }
    void SetPrev(CObstacleOutline* corner) { m_prevCorner = corner; }
    // The following corner in the obstacle's list.
    CObstacleOutline* GetListNext() const { return static_cast<CObstacleOutline*>(CRefObject::GetNext()); }

private:
    int32_t m_code;
    int32_t m_col;
    int32_t m_row;
    CObstacleOutline* m_nextCorner = nullptr;
    CObstacleOutline* m_prevCorner = nullptr;
};

class CObstacle : public CRefObject {
public:
    // Takes over the caller's reference.
    void AddCorner(CObstacleOutline* corner);
    bool AddCorners(int32_t count, const ObstacleCorner* corners);
    // Takes the corner out and releases it; links of other corners to it are cleared.
    void RemoveCorner(CObstacleOutline* corner);
    CObstacleOutline* FindCorner(int32_t col, int32_t row, int32_t code) const;
    int32_t CountLinked() const;
    int32_t IndexOf(const CObstacleOutline* corner) const { return m_corners.IndexOf(corner); }
    int32_t GetCornerCount() const { return m_corners.GetCount(); }
    CObstacleOutline* GetFirstCorner() const { return static_cast<CObstacleOutline*>(m_corners.GetHead()); }
    bool Holds(const CObstacleOutline* corner) const { return corner && corner->GetOwner() == &m_corners; }
    // The following obstacle in the map's list.
    CObstacle* GetListNext() const { return static_cast<CObstacle*>(CRefObject::GetNext()); }

private:
    CRefList m_corners;
};

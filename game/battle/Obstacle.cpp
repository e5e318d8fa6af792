/*
 * Keeps the corners of an obstacle in a list that holds their references, while the outline links
 * between corners are plain pointers that removal has to clear.
 */
#include "game/battle/Obstacle.h"

void CObstacleOutline::GetCell(int32_t* col, int32_t* row) const {
    if (col) *col = m_col;
    if (row) *row = m_row;
}

void CObstacle::AddCorner(CObstacleOutline* corner) {
    if (corner) m_corners.AddTail(corner);
}

bool CObstacle::AddCorners(int32_t count, const ObstacleCorner* corners) {
    // A null table adds nothing and still yields true.
    for (int32_t i = 0; corners && i < count; ++i) {
        AddCorner(new CObstacleOutline(corners[i].Code, corners[i].Col, corners[i].Row));
    }
    return true;
}

void CObstacle::RemoveCorner(CObstacleOutline* corner) {
    if (!Holds(corner)) return;
    // The links carry no reference, so every corner is checked before the release can leave one
    // dangling.
    for (CObstacleOutline* c = GetFirstCorner(); c; c = c->GetListNext()) {
        if (c->GetNext() == corner) c->SetNext(nullptr);
        if (c->GetPrev() == corner) c->SetPrev(nullptr);
    }
    m_corners.Erase(corner);
    corner->Release();
}

CObstacleOutline* CObstacle::FindCorner(int32_t col, int32_t row, int32_t code) const {
    for (CObstacleOutline* c = GetFirstCorner(); c; c = c->GetListNext()) {
        if (c->GetCol() == col && c->GetRow() == row && c->GetCode() == code) return c;
    }
    // Code and cell must all match, since one cell can appear under several codes.
    return nullptr;
}

int32_t CObstacle::CountLinked() const {
    int32_t count = 0;
    for (CObstacleOutline* c = GetFirstCorner(); c; c = c->GetListNext()) {
        if (c->GetNext()) ++count;
    }
    return count;
}

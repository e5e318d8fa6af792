#include "game/interface/MapModeRoutes.h"

#include <algorithm>

CMapModeRoutes::Route* CMapModeRoutes::Slot(int32_t member) {
    return member >= 0 && member < kSlots ? &m_routes[member] : nullptr;
}

bool CMapModeRoutes::SetRoute(int32_t member, int32_t count, const RoutePoint* points) {
    Route* route = Slot(member);
    if (!route) {
        return false;
    }
    route->Count = points ? std::clamp(count, 0, kRoutePoints) : 0;
    std::copy_n(points, route->Count, route->Points);
    return true;
}

bool CMapModeRoutes::ClearRoute(int32_t member) {
    Route* route = Slot(member);
    if (!route) {
        return false;
    }
    route->Count = 0;
    return true;
}

bool CMapModeRoutes::PopPoint(int32_t member) {
    Route* route = Slot(member);
    if (!route) {
        return false;
    }
    if (route->Count > 0) {
        std::copy(route->Points + 1, route->Points + route->Count, route->Points);
        --route->Count;
    }
    return true;
}

int32_t CMapModeRoutes::GetCount(int32_t member) const {
    return member >= 0 && member < kSlots ? m_routes[member].Count : 0;
}

const RoutePoint* CMapModeRoutes::GetPoints(int32_t member) const {
    return member >= 0 && member < kSlots ? m_routes[member].Points : nullptr;
}

#pragma once
// The tactical map's routes: up to five route points for each member slot of the player's
// squad, as the map shows them.
#include <cstdint>

#include "game/battle/Message.h"

class CMapModeRoutes {
public:
    static constexpr int kSlots = 4;

    // Copies count points (count kept within 0-5). False for a slot outside 0-3.
    bool SetRoute(int32_t member, int32_t count, const RoutePoint* points);
    // Count 0 (the markers hidden).
    bool ClearRoute(int32_t member);
    // Drops the first point; nothing when there is none.
    bool PopPoint(int32_t member);

    // 0 for a slot outside 0-3.
    int32_t GetCount(int32_t member) const;
    // Null for a slot outside 0-3.
    const RoutePoint* GetPoints(int32_t member) const;

private:
    struct Route {
        RoutePoint Points[kRoutePoints];
        int32_t Count = 0;
    };
    Route* Slot(int32_t member);

    Route m_routes[kSlots];
};

#pragma once
// The map mode's routes: up to five route points for each member slot of the player's squad,
// as the map knows them. Adding or removing a point sends the member the route order (or a
// stop when the last point goes); the world drops a member's first point when the member
// reaches it, and the player's controller sets and clears the player's own route here. Drawn
// as a blue line from the member's unit through its points, with a numbered marker on each.
#include <array>
#include <cstdint>

#include "engine/render/ScreenVertex.h"
#include "game/battle/Message.h"
#include "game/interface/ConsoleBatch.h"

class MapMode;

class CMapModeRoutes {
public:
    static constexpr int kSlots = 4;
    static constexpr uint32_t kLineColour = 0xFF2874FF;

    explicit CMapModeRoutes(MapMode* owner = nullptr) : m_owner(owner) {}

    // The marker images; without them the routes still work and draw their lines.
    bool Init(int32_t layout);
    // Places the markers and the line vertices; a slot whose member is gone or destroyed loses
    // its route. A route whose member or a point stands at a position that is not a number is
    // kept but not shown.
    bool Update(const int32_t scroll[2], float zoom);
    bool Draw();

    // The player adds a point: the member gets the route so far (code 13). False, nothing sent,
    // when the member already has five points or the slot is outside 0-3.
    bool AddPoint(int32_t member, const CVector3* position);
    // The player removes the last point: the shortened route, or a stop for the only point.
    // False, nothing sent, for an empty route.
    bool RemoveLastPoint(int32_t member);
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
    // The line vertices of a slot (2 per point drawn).
    const std::array<ScreenVertex, 2 * kRoutePoints>& GetLine(int32_t member) const { return m_routes[size_t(member)].Line; }
    const ConsoleBatch& GetMarkers() const { return m_markers; }
    // Whether the slot's line and markers are drawn: it has points and a place on the map.
    bool IsShown(int32_t member) const { return m_routes[size_t(member)].Count > 0 && m_routes[size_t(member)].Placed; }
    int32_t GetMarker(int32_t member, int32_t point) const { return m_routes[size_t(member)].Markers[size_t(point)]; }

private:
    struct Route {
        RoutePoint Points[kRoutePoints];
        int32_t Count = 0;
        std::array<int32_t, kRoutePoints> Markers{-1, -1, -1, -1, -1};
        std::array<ScreenVertex, 2 * kRoutePoints> Line{};
        bool Placed = true;  // the member and every point have a place on the map this frame
    };
    Route* Slot(int32_t member);
    void HideMarkers(Route& route);
    // The route order of the first count points (a stop for none) to the member.
    void SendRoute(int32_t member, int32_t count);

    MapMode* m_owner;
    ConsoleBatch m_markers;
    Route m_routes[kSlots];
};

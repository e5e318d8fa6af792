/*
 * Keeps each member's route points and turns them into screen lines and markers once per Update.
 * AddPoint and RemoveLastPoint change the list first and then send the whole remaining route
 * through SendRoute, while SetRoute, ClearRoute and PopPoint change only this copy and send
 * nothing. Update converts the points to screen positions and fills the line vertices that Draw
 * hands to the device, so a changed route needs an Update before the next Draw.
 */
#include "game/interface/MapModeRoutes.h"

#include <algorithm>

#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/PlayerController.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/interface/MapMode.h"
#include "game/interface/MapModeShapes.h"
#include "game/units/Unit.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"

namespace {

constexpr int32_t kDestroyedStatus = 13;
// Subtracted from both screen coordinates of a point; roughly half of the 22-pixel marker picture.
constexpr int32_t kMarkerOffset = 10;

// Point j's marker: the j-th of five numbered markers side by side.
SpriteRect MarkerRect(int32_t j) { return {23 * j, 47, 23 * j + 22, 69}; }

}  // namespace

// The bounds check for the methods that change a route; they return false when this gives null.
CMapModeRoutes::Route* CMapModeRoutes::Slot(int32_t member) {
    return member >= 0 && member < kSlots ? &m_routes[member] : nullptr;
}

bool CMapModeRoutes::Init(int32_t) {
    // Reserves room for 4 x 5 = 20 markers. If this fails the handles stay at -1, yet Init still
    // returns true.
    if (m_owner && m_markers.Create(m_owner->GetVisualContext(), m_owner->GetImagePack(), kSlots * kRoutePoints,
                                    "MapMode03.tga")) {
        for (Route& route : m_routes) {
            for (int32_t j = 0; j < kRoutePoints; ++j) route.Markers[size_t(j)] = m_markers.Add(MarkerRect(j), 0, 0, true);
        }
    }
    for (Route& route : m_routes) {
        for (ScreenVertex& v : route.Line) v = MapShapeVertex(0, 0, kLineColour);
        HideMarkers(route);
    }
    return true;
}

void CMapModeRoutes::HideMarkers(Route& route) {
    for (int32_t marker : route.Markers) m_markers.Show(marker, false);
}

bool CMapModeRoutes::Update(const int32_t scroll[2], float zoom) {
    CSquad* squad = m_owner ? m_owner->PlayerSquad() : nullptr;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        Route& route = m_routes[slot];
        const CSquadMember* member = squad ? squad->GetMember(slot) : nullptr;
        const CUnit* unit = member ? member->GetUnit() : nullptr;
        // Without an owner or a squad, member is null for each slot, so all routes are dropped. No
        // order is sent for this.
        if (!member || member->GetStatus() == kDestroyedStatus || !unit) {
            route.Count = 0;
            HideMarkers(route);
            continue;
        }
        // A route whose member or one of whose points stands at a position that is not a number
        // has no place on the map and is not shown.
        int32_t from[2];
        // Only the first Count entries are filled. All points are converted before any marker
        // moves, so a route is shown whole or not at all.
        int32_t points[kRoutePoints][2];
        route.Placed = MapMode::WorldToScreen(scroll, zoom, unit->GetPosition().x, unit->GetPosition().z, from);
        for (int32_t j = 0; j < route.Count && route.Placed; ++j) {
            route.Placed = MapMode::WorldToScreen(scroll, zoom, route.Points[j].Position.x, route.Points[j].Position.z, points[j]);
        }
        if (!route.Placed) {
            HideMarkers(route);
            continue;
        }
        for (int32_t j = 0; j < kRoutePoints; ++j) {
            const int32_t marker = route.Markers[size_t(j)];
            // The route may have become shorter since the last update, so markers past its end
            // must be hidden again.
            if (j >= route.Count) {
                m_markers.Show(marker, false);
                continue;
            }
            const int32_t* at = points[j];
            m_markers.Move(marker, at[0] - kMarkerOffset, at[1] - kMarkerOffset);
            m_markers.Show(marker, true);
            // Each point owns one line segment, two vertices long. With two points, vertices 0 and
            // 1 run from the unit to the first point, and 2 and 3 from the first point to the
            // second.
            route.Line[size_t(2 * j)] = MapShapeVertex(float(from[0]), float(from[1]), kLineColour);
            route.Line[size_t(2 * j + 1)] = MapShapeVertex(float(at[0]), float(at[1]), kLineColour);
            from[0] = at[0], from[1] = at[1];
        }
    }
    return true;
}

bool CMapModeRoutes::Draw() {
    CY3DVisualContext* visual = m_owner ? m_owner->GetVisualContext() : nullptr;
    if (BeginMapShapes(visual)) {
        for (int32_t slot = 0; slot < kSlots; ++slot) {
            const Route& route = m_routes[slot];
            // The device wants the number of lines, not vertices: Count lines read 2 * Count
            // vertices.
            if (IsShown(slot))
                visual->GetDevice()->DrawPrimitiveUP(gfx::D3DPT_LINELIST, uint32_t(route.Count), route.Line.data(),
                                                     sizeof(ScreenVertex));
        }
    }
    // Drawn after the lines so that the markers lie over them.
    m_markers.Draw();
    return true;
}

// Checks neither argument: callers pass a valid slot and a count that the route holds.
void CMapModeRoutes::SendRoute(int32_t member, int32_t count) {
    CBattleWorld* world = m_owner ? m_owner->GetWorld() : nullptr;
    if (!world) return;
    CMessage message;
    message.Code = count > 0 ? kMsgRoute : kMsgStop;
    message.Issuer = kIssuerPlayer | (world->GetPlayerSlot() + 1);
    // One bit for each member slot, so slot 2 gives 4.
    message.Destination = 1 << member;
    message.Squad = world->GetPlayerSquadIndex();
    message.Param = count;
    message.Target = -1;
    std::copy_n(m_routes[member].Points, count, message.Route);
    world->SendMessage(world->GetPlayerSquadIndex(), world->GetPlayerSlot(), message);
    if (CPlayerController* player = m_owner->PlayerController())
        player->SetMemberOrder(member, count > 0 ? kMoveRoute : kMoveStop);
}

bool CMapModeRoutes::AddPoint(int32_t member, const CVector3* position) {
    Route* route = Slot(member);
    if (!route || !position || route->Count >= kRoutePoints) return false;
    route->Points[route->Count] = RoutePoint{1, *position};
    ++route->Count;
    SendRoute(member, route->Count);
    return true;
}

bool CMapModeRoutes::RemoveLastPoint(int32_t member) {
    Route* route = Slot(member);
    if (!route || route->Count < 1) return false;
    --route->Count;
    SendRoute(member, route->Count);
    return true;
}

bool CMapModeRoutes::SetRoute(int32_t member, int32_t count, const RoutePoint* points) {
    Route* route = Slot(member);
    if (!route) {
        return false;
    }
    // A count of 7 becomes 5 and -1 becomes 0. Null points force 0, so the copy below reads
    // nothing.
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
    // The marker batch draws without looking at Count, so the markers are hidden here rather than
    // at the next Update.
    HideMarkers(*route);
    return true;
}

bool CMapModeRoutes::PopPoint(int32_t member) {
    Route* route = Slot(member);
    if (!route) {
        return false;
    }
    if (route->Count > 0) {
        // Moves the later points one place forward: A, B, C becomes B, C with Count 2. The forward
        // copy is sound because the target starts before the source.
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

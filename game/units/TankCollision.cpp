/*
 * Moves a tank out of building faces and back from walls, writing the result into the caller's
 * position, vertical speed and ground flag. Run tries the buildings of the sector first, and the
 * walls only if no building face stopped the tank. Building faces are tested against a sphere
 * fixed at construction, while walls are tested against the path from the previous to the current
 * position. Landing on a floor face corrects the position but does not count as a stop, so the
 * search goes on from the corrected place.
 */
#include "game/units/TankCollision.h"

#include <cmath>

#include "engine/core/MathTable.h"
#include "engine/render/Frame.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BuildingObject.h"
#include "game/battle/MapWall.h"
#include "game/units/VectorOps.h"

namespace {

// Faces whose normal rises more steeply than this are floors that catch a descending tank.
constexpr float kFloorNormalY = 0.7f;
// Multiplies the motion vector, so the distance depends on what the caller passes: with the raw
// move of a frame, the tank goes back three times that move.
constexpr float kWallSetBack = 3.0f;

CVector3 CrossOf(const CVector3& a, const CVector3& b) { return CVector3().Cross(a, b); }

}  // namespace

TankCollision::TankCollision(const CBattleMap* map, const CModel* model, const CVector3& prev, const CVector3& motion)
    : m_map(map), m_prev(prev), m_motion(motion) {
    if (model) {
        model->GetCenter(&m_centre);
        m_radius = model->GetRadius();
    }
}

TankCollision::TankCollision(const CBattleMap* map, const CVector3& centre, float radius, const CVector3& prev,
                             const CVector3& motion)
    : m_map(map), m_centre(centre), m_radius(radius), m_prev(prev), m_motion(motion) {}

bool TankCollision::Run(CVector3& position, float& verticalSpeed, uint8_t& onGround) const {
    if (!m_map) {
        return false;
    }
    return CollideBuildings(position, verticalSpeed, onGround) || CollideWalls(position);
}

bool TankCollision::CollideBuildings(CVector3& position, float& verticalSpeed, uint8_t& onGround) const {
    // The sector is chosen once from the position on entry; a floor that shifts the position
    // during the loop does not change the list.
    const SectorObjectNode* node = m_map->GetSectorObjects(position.x, position.z);
    for (; node; node = node->Next) {
        if (node->Object && CollideBuilding(*node->Object, position, verticalSpeed, onGround)) {
            return true;
        }
    }
    return false;
}

bool TankCollision::CollideBuilding(const CBuildingObject& building, CVector3& position, float& verticalSpeed,
                                    uint8_t& onGround) const {
    const CModel* model = building.GetModel();
    CFrame* frame = model ? model->GetCollisionFrame() : nullptr;
    const CMesh* mesh = frame ? frame->GetMesh() : nullptr;
    if (!mesh || !frame->HasCollision()) {
        return false;
    }
    CVector3 centre;
    model->GetCenter(&centre);
    // Cheap rejection by bounding spheres before the faces are read. Radii 4 and 6 go on only at a
    // distance below 10; the negated comparison also rejects a NaN distance.
    if (!(m_radius + model->GetRadius() > (centre - m_centre).Length())) {
        return false;
    }
    const FaceSet faces{frame->GetCollisionVertices(), mesh->GetCollisionVertexCount(), mesh->GetCollisionFaces(),
                        mesh->GetCollisionFaceCount()};
    return CollideFaces(faces, position, verticalSpeed, onGround);
}

bool TankCollision::CollideFaces(const FaceSet& faces, CVector3& position, float& verticalSpeed,
                                 uint8_t& onGround) const {
    if (!faces.vertices || !faces.indices) {
        return false;
    }
    // Faces react at half the model's radius: a radius of 8 gives a reach of 4.
    const float r = 0.5f * m_radius;
    for (uint32_t f = 0; f < faces.faceCount; ++f) {
        const uint16_t* index = faces.indices + size_t(f) * 3;
        if (index[0] >= faces.vertexCount || index[1] >= faces.vertexCount || index[2] >= faces.vertexCount) {
            continue;  // a face naming no vertex of the model
        }
        const CVector3 corners[3] = {faces.vertices[index[0]], faces.vertices[index[1]], faces.vertices[index[2]]};
        Plane plane;
        if (!PlaneOf(corners[0], corners[1], corners[2], plane)) {
            continue;
        }
        const CVector3& n = plane.n;
        // Floor case, for a falling tank and faces tilted less than about 45 degrees. It uses the
        // tank's position, not the sphere's centre.
        if (m_motion.y < 0.0f && n.y > kFloorNormalY) {
            const float h = n.Dot(position) + plane.d;
            // h is the signed distance from the plane, and the point tested is the foot of the
            // perpendicular. For a level floor at height 5, d is -5; a position at 4.8 gives h =
            // -0.2, and the tank is set to height 5 with x and z unchanged.
            if (Inside(corners, n, Plus(position, Times(n, -h)))) {
                position.x -= h * n.x;
                position.z -= h * n.z;
                position.y = PlaneHeight(n, plane.d, position.x, position.z);
                verticalSpeed = 0.0f;
                onGround = 1;
            }
            // Also reached when the foot lies outside the triangle, so a floor face never pushes a
            // falling tank sideways.
            continue;
        }
        // Faces are one-sided: a centre behind the plane gives a negative s and is ignored, as is
        // one at r or farther in front.
        const float s = n.Dot(m_centre) + plane.d;
        if (s < 0.0f || s >= r) {
            continue;
        }
        if (!Touches(corners, n, m_centre, Plus(m_centre, Times(n, -s)), r)) {
            continue;
        }
        // Depth of the overlap: reach 4 and distance 1 give a push of 3 along the normal. Only its
        // x and z parts are applied; height changes only if the tank rides onto the face below.
        const float p = r - s;
        position.x += p * n.x;
        position.z += p * n.z;
        float height = 0.0f;
        // Without a map the ground lies at 0, as on a map without terrain.
        const float ground = m_map ? m_map->GetGroundHeight(position.x, position.z) : 0.0f;
        const float lowest =
            LowestRide(ground, position.y, onGround != 0, LowestCorner(corners[0], corners[1], corners[2]));
        if (p > 0.0f && RidesOnto(n, plane.d, corners[0], corners[1], corners[2], position.x, position.z, lowest,
                                  &height)) {
            verticalSpeed = 0.0f;
            onGround = 1;
            position.y = height;
        }
        // The first face touched ends the search, whether it pushed the tank aside or also lifted
        // it.
        return true;
    }
    return false;
}

bool TankCollision::CollideWalls(CVector3& position) const {
    // Only walls listed for the sector of the new position are tested, and the first one crossed
    // decides.
    const SectorWallEntry* entry = m_map->GetSectorEntry(position.x, position.z);
    if (!entry || !entry->Walls) {
        return false;
    }
    for (int32_t i = 0; i < entry->Count; ++i) {
        if (entry->Walls[i] && CrossesWall(*entry->Walls[i], position)) {
            return true;
        }
    }
    return false;
}

// Intersects the frame's path with the wall in the xz plane; height plays no part. t runs along
// the path and u along the wall, both from 0 to 1. For a path from (0, 0) to (0.4, 0) and a wall
// from (0.2, -5) to (0.2, 5), both come out as 0.5.
bool TankCollision::CrossesWall(const CMapWall& wall, CVector3& position) const {
    const float ax = m_prev.x, az = m_prev.z;
    const float dx = position.x - ax, dz = position.z - az;
    const float minX = std::fmin(ax, position.x), maxX = std::fmax(ax, position.x);
    const float minZ = std::fmin(az, position.z), maxZ = std::fmax(az, position.z);
    if ((wall.X1 > maxX && wall.X2 > maxX) || (wall.X1 < minX && wall.X2 < minX) ||
        (wall.Z1 > maxZ && wall.Z2 > maxZ) || (wall.Z1 < minZ && wall.Z2 < minZ)) {
        return false;
    }
    const float ex = wall.X2 - wall.X1, ez = wall.Z2 - wall.Z1;
    const float hx = wall.X1 - ax, hz = wall.Z1 - az;
    const float den = dz * ex - dx * ez;
    // Zero when path and wall are parallel, or when the tank did not move in x and z; the
    // divisions below need it nonzero.
    if (den == 0.0f) {
        return false;
    }
    const float t = (ex * hz - ez * hx) / den;
    const float u = (dx * hz - dz * hx) / den;
    if (!(t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f)) {
        return false;
    }
    // Starts from the crossing point, not the new position. With a crossing at x = 0.2 and a
    // motion of 0.4 along x, the tank ends at 0.2 - 3 * 0.4 = -1.0.
    position.x = ax + t * dx - kWallSetBack * m_motion.x;
    position.z = az + t * dz - kWallSetBack * m_motion.z;
    return true;
}

bool TankCollision::PlaneOf(const CVector3& a, const CVector3& b, const CVector3& c, Plane& plane) {
    // The order of the corners decides which side is the front, where n.Dot(p) + d is positive.
    // Triangles without area have no normal and are refused, which also guarantees nonzero edges
    // to Touches.
    CVector3 n = CrossOf(b - a, c - a);
    const float length = std::sqrt(n.LengthSq());
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return false;
    }
    plane.n = Times(n, 1.0f / length);
    plane.d = -plane.n.Dot(a);
    return true;
}

// Expects p on the triangle's plane. Each edge's cross product then lies along the normal,
// pointing the same way when p is on the inner side; a point on an edge counts as inside.
bool TankCollision::Inside(const CVector3* corners, const CVector3& normal, const CVector3& p) {
    for (int e = 0; e < 3; ++e) {
        const CVector3& start = corners[e];
        const CVector3& end = corners[(e + 1) % 3];
        const CVector3 k = CrossOf(end - start, p - start);
        if (k.x * normal.x < 0.0f || k.y * normal.y < 0.0f || k.z * normal.z < 0.0f) {
            return false;
        }
    }
    return true;
}

// Whether the sphere reaches the triangle, with q the foot of its centre on the plane. If q is
// inside, the caller's distance check already suffices. Otherwise the corners and the nearest
// point of a failed edge are compared with r, as squares to save the roots.
bool TankCollision::Touches(const CVector3* corners, const CVector3& normal, const CVector3& centre,
                            const CVector3& q, float r) {
    const float r2 = r * r;
    bool inside = true;
    for (int e = 0; e < 3; ++e) {
        const CVector3& start = corners[e];
        const CVector3& end = corners[(e + 1) % 3];
        const CVector3 k = CrossOf(end - start, q - start);
        if (k.x * normal.x >= 0.0f && k.y * normal.y >= 0.0f && k.z * normal.z >= 0.0f) {
            continue;  // this edge's test holds
        }
        inside = false;
        if ((end - centre).LengthSq() < r2 || (start - centre).LengthSq() < r2) {
            return true;
        }
        const CVector3 edge = end - start;
        const float t = (q - start).Dot(edge) / edge.LengthSq();
        // The nearest point of the line lies beyond the edge's ends, and both corners were already
        // too far, so the next edge is tried. A foot within the edge settles the answer at once.
        if (t < 0.0f || t > 1.0f) {
            continue;
        }
        return (Plus(start, Times(edge, t)) - centre).LengthSq() <= r2;
    }
    return inside;  // inside when every edge's test held; else no edge came close enough
}

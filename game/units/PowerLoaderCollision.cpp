// The power loader against the map: the collision faces of the sector's buildings (floors to
// stand on, walls that push it aside), then the sector's walls as 2-D crossings of the
// frame's movement.
#include <algorithm>
#include <cstdint>

#include "engine/core/MathTable.h"
#include "engine/render/Frame.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BuildingObject.h"
#include "game/battle/MapWall.h"
#include "game/units/PowerLoader.h"
#include "game/units/VectorOps.h"

namespace {

// Faces whose normal rises more steeply than this are floors that catch a descending machine.
constexpr float kFloorNormalY = 0.7f;
constexpr float kWallStepBack = 3.0f;

// One collision face in world space.
struct Face {
    CVector3 n;
    float d;
    CVector3 a, b, c;
};

CVector3 Cross(const CVector3& u, const CVector3& v) {
    return CVector3(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
}


// Whether p lies outside the edge (a, b): the edge's cross product disagrees in sign with the
// face normal in some component.
bool OutsideEdge(const CVector3& p, const CVector3& a, const CVector3& b, const CVector3& n) {
    const CVector3 x = Cross(b - a, p - a);
    return x.x * n.x < 0.0f || x.y * n.y < 0.0f || x.z * n.z < 0.0f;
}

bool Inside(const Face& f, const CVector3& p) {
    return !OutsideEdge(p, f.a, f.b, f.n) && !OutsideEdge(p, f.b, f.c, f.n) && !OutsideEdge(p, f.c, f.a, f.n);
}

// A centre whose projection lies outside the face can still touch it near the first edge
// that the projection lies beyond.
bool NearEdge(const Face& f, const CVector3& p, const CVector3& centre, float h) {
    const CVector3* edges[3][2] = {{&f.a, &f.b}, {&f.b, &f.c}, {&f.c, &f.a}};
    const float h2 = h * h;
    for (const auto& edge : edges) {
        const CVector3& a = *edge[0];
        const CVector3& b = *edge[1];
        if (!OutsideEdge(p, a, b, f.n)) continue;
        if ((centre - b).LengthSq() < h2 || (centre - a).LengthSq() < h2) return true;
        const CVector3 e = b - a;
        const float ee = Dot(e, e);
        if (ee == 0.0f) continue;
        const float t = Dot(p - a, e) / ee;
        if (!(t >= 0.0f && t <= 1.0f)) continue;
        const CVector3 q = Plus(a, Times(e, t));
        return (q - centre).LengthSq() <= h2;
    }
    return false;
}

}  // namespace

bool CPowerLoader::CollideMapObjects() {
    if (!Map) {
        return false;
    }
    CVector3 centre = Position;
    float radius = 0.0f;
    if (Model) {
        Model->GetCenter(&centre);
        radius = Model->GetRadius();
    }
    const float h = radius * 0.5f;

    for (const SectorObjectNode* node = Map->GetSectorObjects(Position.x, Position.z); node; node = node->Next) {
        CModel* model = node->Object ? node->Object->GetModel() : nullptr;
        CFrame* frame = model ? model->GetCollisionFrame() : nullptr;
        const CMesh* mesh = frame ? frame->GetMesh() : nullptr;
        if (!mesh || !frame->HasCollision()) continue;
        CVector3 objectCentre;
        model->GetCenter(&objectCentre);
        if (!(model->GetRadius() + radius > (objectCentre - centre).Length())) continue;

        const uint16_t* indices = mesh->GetCollisionFaces();
        const CVector3* vertices = frame->GetCollisionVertices();
        const float(*planes)[4] = frame->GetCollisionPlanes();
        const uint32_t vertexCount = mesh->GetCollisionVertexCount();
        for (uint32_t i = 0; i < mesh->GetCollisionFaceCount(); ++i) {
            const uint16_t* corner = indices + size_t(i) * 3;
            if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount) continue;
            const Face face{CVector3(planes[i][0], planes[i][1], planes[i][2]), planes[i][3], vertices[corner[0]],
                            vertices[corner[1]], vertices[corner[2]]};
            const CVector3& n = face.n;
            if (!(Dot(n, n) > 0.0f)) continue;  // a face of no area (or no number) has no plane
            if (Motion.y < 0.0f && n.y > kFloorNormalY) {
                // Descending onto a floor: any floor face above or below catches the machine.
                const float dist = Dot(n, Position) + face.d;
                if (Inside(face, Position - Times(n, dist))) {
                    Position.x -= dist * n.x;
                    Position.z -= dist * n.z;
                    Position.y = PlaneHeight(face.n, face.d, Position.x, Position.z);
                    VerticalSpeed = 0.0f;
                    OnGround = 1;
                }
                continue;
            }
            const float dc = Dot(n, centre) + face.d;
            if (dc < 0.0f || dc >= h) continue;
            const CVector3 p = centre - Times(n, dc);
            if (!Inside(face, p) && !NearEdge(face, p, centre, h)) continue;
            const float pen = h - dc;
            Position.x += pen * n.x;
            Position.z += pen * n.z;
            float height = 0.0f;
            const float lowest = LowestRide(Map->GetGroundHeight(Position.x, Position.z), Position.y, OnGround != 0,
                                            LowestCorner(face.a, face.b, face.c));
            if (RidesOnto(face.n, face.d, face.a, face.b, face.c, Position.x, Position.z, lowest, &height)) {
                VerticalSpeed = 0.0f;
                OnGround = 1;
                Position.y = height;
            }
            return true;
        }
    }

    const SectorWallEntry* entry = Map->GetSectorEntry(Position.x, Position.z);
    if (!entry) {
        return false;
    }
    const float x0 = PrevPosition.x, z0 = PrevPosition.z;
    const float x1 = Position.x, z1 = Position.z;
    const float dx = x1 - x0, dz = z1 - z0;
    const float minX = std::min(x0, x1), maxX = std::max(x0, x1);
    const float minZ = std::min(z0, z1), maxZ = std::max(z0, z1);
    for (int32_t i = 0; i < entry->Count; ++i) {
        const CMapWall* wall = entry->Walls[i];
        if (!wall) continue;
        const float ax = wall->X1, az = wall->Z1, bx = wall->X2, bz = wall->Z2;
        if ((ax > maxX && bx > maxX) || (ax < minX && bx < minX)) continue;
        if ((az > maxZ && bz > maxZ) || (az < minZ && bz < minZ)) continue;
        const float ex = bx - ax, ez = bz - az;
        const float wx = ax - x0, wz = az - z0;
        const float den = dz * ex - dx * ez;
        if (den == 0.0f) continue;  // parallel
        const float t = (ex * wz - ez * wx) / den;
        if (!(t >= 0.0f && t <= 1.0f)) continue;
        const float u = (dx * wz - dz * wx) / den;
        if (!(u >= 0.0f && u <= 1.0f)) continue;
        // Put back along the direction of travel from the crossing point.
        Position.x = x0 + t * dx - kWallStepBack * Motion.x;
        Position.z = z0 + t * dz - kWallStepBack * Motion.z;
        return true;
    }
    return false;
}

#pragma once
// A tank's pass through the buildings and walls of its sector after its frame's move: it
// lands on floor faces it comes down on, is pushed out of the other faces its (half-size)
// bounding sphere touches, and is put back from a wall its move crossed by three times the
// frame's displacement. Each face's plane is taken through its three corners.
#include <cstdint>

#include "engine/core/Vector3.h"

class CBattleMap;
class CBuildingObject;
class CModel;
class CMapWall;

class TankCollision {
public:
    // prev: the position at the start of the frame; motion: the raw displacement of the frame.
    // model: the tank's model, still where the previous frame placed it (its bounding sphere).
    TankCollision(const CBattleMap* map, const CModel* model, const CVector3& prev, const CVector3& motion);
    // The same with the tank's bounding sphere given.
    TankCollision(const CBattleMap* map, const CVector3& centre, float radius, const CVector3& prev,
                  const CVector3& motion);

    // Moves position (and on a surface clears verticalSpeed and sets onGround); true when a
    // wall face or a wall stopped the tank.
    bool Run(CVector3& position, float& verticalSpeed, uint8_t& onGround) const;

    // The collision faces of one building: three vertex indices per face, world positions.
    struct FaceSet {
        const CVector3* vertices = nullptr;
        uint32_t vertexCount = 0;
        const uint16_t* indices = nullptr;
        uint32_t faceCount = 0;
    };
    // The faces in order: lands on floor faces, stops at the first other face the sphere
    // touches (true). Faces naming a missing vertex and degenerate faces are skipped.
    bool CollideFaces(const FaceSet& faces, CVector3& position, float& verticalSpeed, uint8_t& onGround) const;

private:
    struct Plane {
        CVector3 n;
        float d = 0.0f;
    };

    // Stage A: the buildings of the sector chain.
    bool CollideBuildings(CVector3& position, float& verticalSpeed, uint8_t& onGround) const;
    bool CollideBuilding(const CBuildingObject& building, CVector3& position, float& verticalSpeed,
                         uint8_t& onGround) const;
    // Stage B: the walls of the sector.
    bool CollideWalls(CVector3& position) const;
    bool CrossesWall(const CMapWall& wall, CVector3& position) const;

    // The plane through a, b, c; false for a degenerate face.
    static bool PlaneOf(const CVector3& a, const CVector3& b, const CVector3& c, Plane& plane);
    // Whether p (on the plane) lies inside the face, edge by edge, each component on its own.
    static bool Inside(const CVector3* corners, const CVector3& normal, const CVector3& p);
    // Whether the sphere about centre with radius r reaches the face at q (the centre
    // projected onto the face's plane).
    static bool Touches(const CVector3* corners, const CVector3& normal, const CVector3& centre, const CVector3& q,
                        float r);

    const CBattleMap* m_map;
    CVector3 m_centre;
    float m_radius = 0.0f;
    CVector3 m_prev;
    CVector3 m_motion;
};

#pragma once
// The battle map: what the squads and controllers ask of it.

class CVector3;

class CBattleMap {
public:
    // The terrain height at world (x, z); 0 without a landscape.
    float GetGroundHeight(float x, float z, CVector3* normal = nullptr) const { return 0.0f; }
};

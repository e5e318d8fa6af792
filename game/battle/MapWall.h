#pragma once
// One straight wall of the battle map, in world units from (X1, Z1) to (X2, Z2).
#include "engine/core/RefObject.h"

class CMapWall : public CRefObject {
public:
    CMapWall(float x1, float z1, float x2, float z2) : X1(x1), Z1(z1), X2(x2), Z2(z2) {}

    float X1;
    float Z1;
    float X2;
    float Z2;
};

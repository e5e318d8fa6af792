#pragma once
// A mover's request to CBattleMap::SteerAroundObstacles: where it is and wants to go, and the
// obstacle walk the map keeps in it from call to call.
#include "engine/core/Vector3.h"

#include <cstdint>

class CObstacle;
class CObstacleOutline;

struct SteerRequest {
    CVector3 Position;  // x and z are read
    CVector3 Goal;      // x and z are read
    CVector3 Target;    // x and z are written: the point to head for now
    CObstacle* Obstacle = nullptr;      // the obstacle being walked around
    CObstacleOutline* Corner = nullptr;  // the corner aimed at
    int32_t Direction = 0;               // 1 along next links, 0 along previous links
};

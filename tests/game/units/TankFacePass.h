#pragma once
// One collision face against a tank whose bounding sphere (radius 2, so the half sphere that
// touches faces has radius 1) has its centre at `centre`, its base on y = 0 under the centre,
// coming down at 0.5 a frame while it moves 0.5 east.
#include <cstdint>

#include "engine/core/Vector3.h"
#include "game/units/TankCollision.h"

struct TankFacePass {
    bool stopped = false;
    CVector3 position;
    float verticalSpeed = -0.5f;
    uint8_t onGround = 0;
};

inline TankFacePass PassTankByFace(const CVector3 (&corners)[3], const CVector3& centre) {
    const uint16_t indices[] = {0, 1, 2};
    const TankCollision::FaceSet faces{corners, 3, indices, 1};
    const CVector3 motion(0.5f, 0.0f, 0.0f);
    TankFacePass pass;
    pass.position = CVector3(centre.x, 0.0f, 0.0f);
    TankCollision collision(nullptr, centre, 2.0f, pass.position - motion, motion);
    pass.stopped = collision.CollideFaces(faces, pass.position, pass.verticalSpeed, pass.onGround);
    return pass;
}

/*
 * Sends hits to the shared damage code with keepAlive set, and both cameras to one chase view.
 */
#include "game/units/UnarmedVehicle.h"

bool CUnarmedVehicle::Damage(int32_t amount, const CVector3*, CBullet* source) {
    return ApplyDamage(amount, source, true);
}

int32_t CUnarmedVehicle::SetupViewCamera(CCamera* camera) { return SetupChaseCamera(camera, EyeHeight); }

int32_t CUnarmedVehicle::SetupZoomCamera(CCamera* camera) { return SetupChaseCamera(camera, EyeHeight); }

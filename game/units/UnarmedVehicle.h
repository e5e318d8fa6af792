#pragma once
// What the train and the transport plane share: vehicles that take no control input, carry no
// weapons and have no frame information, keep Alive when a hit destroys them (their update
// ends them), and show a chase camera at an eye height of their own.
#include "game/units/VehicleUnit.h"

class CUnarmedVehicle : public CVehicleUnit {
public:
    // Throttle lost per frame once destroyed.
    static constexpr float kRunDown = 0.003f;

    bool LoadFrameInfo(const char*) override { return true; }
    bool SetControl(const ControlBlock*) override { return true; }
    // The durability is lost but Alive stays set; no attacker mark, no lamp.
    bool Damage(int32_t amount, const CVector3* point, CBullet* source) override;
    int32_t SetupViewCamera(CCamera* camera) override;
    int32_t SetupZoomCamera(CCamera* camera) override;
    bool SetWeapon(int32_t, CWeapon*) override { return true; }
    int32_t NextWeapon() override { return -1; }
    CMatrix* GetAimMatrix() override { return AimMatrixOf(nullptr); }

    float GetThrottle() const { return Control.Forward; }

protected:
    explicit CUnarmedVehicle(float eyeHeight) : EyeHeight(eyeHeight) {}

private:
    const float EyeHeight;
};

#pragma once
// The train (unit type 13): runs straight along the heading it was placed with at a fixed
// speed from the first frame, takes no control input and carries no weapons. It is switched
// off once it runs past the map's z = 0 edge; destroyed, it stays in the battle and rolls to a
// stop. Its unit values are the defaults (durability measured against 800).
#include "game/units/VehicleUnit.h"

class CTrain : public CVehicleUnit {
public:
    enum SoundHandle { kRunSound = 0, kKillSound = 1 };
    static constexpr int32_t kRunning = 1;
    static constexpr int32_t kDestroyed = 2;
    // Throttle lost per frame once destroyed.
    static constexpr float kRunDown = 0.003f;

    CTrain() { Init(); }
    ~CTrain() override;

    bool Init() override;
    bool LoadFrameInfo(const char* path) override { return true; }
    bool Update() override;
    bool SetControl(const ControlBlock* control) override { return true; }
    // The durability is lost but the train keeps Alive; no attacker mark, no lamp.
    bool Damage(int32_t amount, const CVector3* point, CBullet* source) override;
    int32_t SetupViewCamera(CCamera* camera) override;
    int32_t SetupZoomCamera(CCamera* camera) override;
    bool SetWeapon(int32_t slot, CWeapon* weapon) override { return true; }
    int32_t NextWeapon() override { return -1; }
    CMatrix* GetAimMatrix() override { return AimMatrixOf(nullptr); }
    void AttachSound(int handle, CSoundEffect* sound) override;

    float GetThrottle() const { return Control.Forward; }
    int32_t GetRunChannel() const { return RunChannel; }

private:
    CSoundEffect* RunSound = nullptr;
    CSoundEffect* KillSound = nullptr;
    int32_t RunChannel = kNoChannel;
};

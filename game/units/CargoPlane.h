#pragma once
// The transport plane (unit type 17): takes no control input and carries no weapons. It flies
// straight along its heading at the height the mission placed it while that height is above
// 200, and otherwise stands still. Its unit values are the defaults (durability measured
// against 800); destroyed, it glides on while its throttle runs down.
#include "game/units/VehicleUnit.h"

class CCargoPlane : public CVehicleUnit {
public:
    // The record's sounds in order; the creator makes the flight and the destruction sound.
    enum SoundHandle { kFlightSound = 0, kHangarSound = 1, kHatchSound = 2, kLaunchSound = 3, kKillSound = 4 };
    static constexpr int kSounds = 5;
    static constexpr int32_t kStanding = 0;
    static constexpr int32_t kFlying = 1;
    static constexpr int32_t kDestroyed = 2;
    // Above this height the plane flies.
    static constexpr float kFlightHeight = 200.0f;
    static constexpr float kRunDown = 0.003f;

    CCargoPlane() { Init(); }
    ~CCargoPlane() override;

    bool Init() override;
    bool LoadFrameInfo(const char* path) override { return true; }
    bool Update() override;
    bool SetControl(const ControlBlock* control) override { return true; }
    // Alive stays set until the next update; no attacker mark, no lamp.
    bool Damage(int32_t amount, const CVector3* point, CBullet* source) override;
    int32_t SetupViewCamera(CCamera* camera) override;
    int32_t SetupZoomCamera(CCamera* camera) override;
    bool SetWeapon(int32_t slot, CWeapon* weapon) override { return true; }
    int32_t NextWeapon() override { return -1; }
    CMatrix* GetAimMatrix() override { return AimMatrixOf(nullptr); }
    void AttachSound(int handle, CSoundEffect* sound) override;

    float GetThrottle() const { return Control.Forward; }
    int32_t GetChannel(int handle) const { return Channels[handle]; }

private:
    CSoundEffect* Sounds[kSounds]{};
    int32_t Channels[kSounds]{};
};

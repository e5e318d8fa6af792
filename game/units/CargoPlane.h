#pragma once
// The transport plane (unit type 17): takes no control input and carries no weapons. It flies
// straight along its heading at the height the mission placed it while that height is above
// 200, and otherwise stands still. Its unit values are the defaults (durability measured
// against 800); destroyed, it glides on while its throttle runs down.
#include "game/units/UnarmedVehicle.h"

class CCargoPlane : public CUnarmedVehicle {
public:
    // The record's sounds in order; the creator makes the flight and the destruction sound.
    enum SoundHandle { kFlightSound = 0, kHangarSound = 1, kHatchSound = 2, kLaunchSound = 3, kKillSound = 4 };
    static constexpr int kSounds = 5;
    static constexpr int32_t kStanding = 0;
    static constexpr int32_t kFlying = 1;
    static constexpr int32_t kDestroyed = 2;
    // Above this height the plane flies.
    static constexpr float kFlightHeight = 200.0f;

    CCargoPlane();
    ~CCargoPlane() override;

    bool Init() override;
    bool Update() override;
    void AttachSound(int handle, CSoundEffect* sound) override;

    int32_t GetChannel(int handle) const { return Channels[handle]; }

private:
    CSoundEffect* Sounds[kSounds]{};
    int32_t Channels[kSounds]{};
};

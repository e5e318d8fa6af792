#pragma once
// The train (unit type 13): runs straight along the heading it was placed with at a fixed
// speed from the first frame, takes no control input and carries no weapons. It is switched
// off once it runs past the map's z = 0 edge; destroyed, it stays in the battle and rolls to a
// stop. Its unit values are the defaults (durability measured against 800).
#include "game/units/UnarmedVehicle.h"

class CTrain : public CUnarmedVehicle {
public:
    enum SoundHandle { kRunSound = 0, kKillSound = 1 };
    static constexpr int32_t kRunning = 1;
    static constexpr int32_t kDestroyed = 2;

    CTrain();
    ~CTrain() override;

    bool Init() override;
    bool Update() override;
    void AttachSound(int handle, CSoundEffect* sound) override;

    int32_t GetRunChannel() const { return RunChannel; }

private:
    CSoundEffect* RunSound = nullptr;
    CSoundEffect* KillSound = nullptr;
    int32_t RunChannel = kNoChannel;
};

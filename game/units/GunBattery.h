#pragma once
// The ground-attack gun battery (unit type 6): a fixed emplacement that its controller turns
// as a whole, with a turret and up to five body weapons. It never leaves its place but settles
// onto the ground under it.
#include "game/units/VehicleUnit.h"

class CGGHoudai : public CVehicleUnit {
public:
    static constexpr int kRanges = 2;
    enum Range { kRestRange = 0, kDestroyedRange = 1 };
    static constexpr int kChannels = 3;  // channels 1 to 3
    static constexpr int32_t kDestroyedPose = 1;
    static constexpr int32_t kDestroyed = 1;
    // The sound handle the creator fills.
    static constexpr int kKillSound = 0;

    CGGHoudai() { Init(); }
    ~CGGHoudai() override;

    bool Init() override;
    // Version 1, AnimStart[2], AnimEnd[2], turret and two spare frames, 11 mount frames.
    bool LoadFrameInfo(const char* path) override;
    bool Update() override;
    int32_t SetupViewCamera(CCamera* camera) override;
    int32_t SetupZoomCamera(CCamera* camera) override;
    // The turret frame's world matrix, or the model's.
    CMatrix* GetAimMatrix() override;
    void AttachSound(int handle, CSoundEffect* sound) override;

    CFrame* GetTurretFrame() const { return TurretFrame; }
    CSoundEffect* GetKillSound() const { return KillSound; }
    int32_t GetChannelState(int channel) const { return ChannelState[channel]; }

private:
    bool WreckFrame() override;
    void StartWreck() override;
    void Tail();

    int32_t AnimStart[kRanges]{};
    int32_t AnimEnd[kRanges]{};
    int32_t ChannelState[kChannels]{};
    CFrame* SpareFrames[2]{};
    CSoundEffect* KillSound = nullptr;

protected:
    CFrame* TurretFrame = nullptr;
};

#pragma once
// The wheeled vehicles: armoured carrier (unit type 3), truck (5) and MLRS (8). Like the tank
// without tracks, collision or gun; the turret is optional, and once its destruction animation
// has ended a wreck only updates its weapons.
#include "game/units/GroundVehicle.h"

class CWheelVehicle : public CGroundVehicle {
public:
    static constexpr int kRanges = 4;
    enum Range { kRestRange = 0, kForwardRange = 1, kReverseRange = 2, kDestroyedRange = 3 };
    static constexpr int kChannels = 2;  // channels 1 and 2
    static constexpr int32_t kDestroyedPose = 3;
    static constexpr int kSpareFrames = 3;
    static constexpr int kWheelFrames = 8;

    CWheelVehicle() { Init(); }

    bool Init() override;
    // Version 1, AnimStart[4], AnimEnd[4], turret frame, 3 spare and 8 wheel frames, 11 mount
    // frames.
    bool LoadFrameInfo(const char* path) override;
    bool Update() override;
    int32_t SetupViewCamera(CCamera* camera) override;
    int32_t SetupZoomCamera(CCamera* camera) override;
    // Always the model's world matrix.
    CMatrix* GetAimMatrix() override;

    int32_t GetChannelState(int channel) const { return ChannelState[channel]; }

private:
    bool WreckFrame() override;
    void StartWreck() override;

    int32_t AnimStart[kRanges]{};
    int32_t AnimEnd[kRanges]{};
    int32_t ChannelState[kChannels]{};
    CFrame* SpareFrames[kSpareFrames]{};
    CFrame* WheelFrames[kWheelFrames]{};
};

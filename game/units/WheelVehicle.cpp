/*
 * Drives a wheeled unit through its frames, from input to wreck, with the shared steps coming from
 * the ground vehicle base. LoadFrameInfo fills the animation ranges and frame pointers that Update
 * and WreckFrame read, so it belongs after Init, which clears them. ChannelState is shared too:
 * Update rests it while the unit lives and WreckFrame plays the destruction range on it.
 */
#include "game/units/WheelVehicle.h"

#include <algorithm>

#include "engine/render/Model.h"
#include "game/weapons/Effect.h"

namespace {

constexpr float kWheelEyeHeight = 6.0f;

}  // namespace

bool CWheelVehicle::Init() {
    InitVehicle(kUnitWheelVehicle);
    std::fill(std::begin(AnimStart), std::end(AnimStart), 0);
    std::fill(std::begin(AnimEnd), std::end(AnimEnd), 0);
    std::fill(std::begin(ChannelState), std::end(ChannelState), 0);
    std::fill(std::begin(SpareFrames), std::end(SpareFrames), nullptr);
    std::fill(std::begin(WheelFrames), std::end(WheelFrames), nullptr);
    return true;
}

bool CWheelVehicle::LoadFrameInfo(const char* path) {
    constexpr int kFrames = 1 + kSpareFrames + kWheelFrames;
    // Twenty values: 0-3 are the range starts, 4-7 the ends, 8 the turret, 9-11 the spare frames
    // and 12-19 the wheels.
    int32_t values[kRanges * 2 + kFrames];
    PresetFrameInfo(values, AnimStart, AnimEnd);
    // A failed read returns before any member is written, so earlier ranges and frames stay.
    if (!ReadFrameInfo(path, values)) {
        return false;
    }
    std::copy_n(values, kRanges, AnimStart);
    std::copy_n(values + kRanges, kRanges, AnimEnd);
    const int32_t* frames = values + kRanges * 2;
    TurretFrame = FrameAt(frames[0]);
    for (int i = 0; i < kSpareFrames; ++i) {
        SpareFrames[i] = FrameAt(frames[1 + i]);
    }
    for (int i = 0; i < kWheelFrames; ++i) {
        WheelFrames[i] = FrameAt(frames[1 + kSpareFrames + i]);
    }
    return true;
}

bool CWheelVehicle::Update() {
    PrevSpeed = Speed;
    // Stays zero for a unit that is not live, and Tail then gets that zero.
    float speed = 0.0f;
    bool live = false;
    if (!OpenFrame(live)) {
        return true;
    }
    if (live) {
        speed = Drive(float(AnimStart[kForwardRange]), float(AnimStart[kReverseRange]), false);
        MoveAlongFront(speed);
        SelectBodyWeapon();
        FireSelectedWeapon();
        RestPose(ChannelState, kChannels, AnimStart[kRestRange], AnimEnd[kRestRange]);
        if (TurretFrame) {
            TurnTurretAngle();
            TurnFrameY(TurretFrame, TurretAngle);
        }
    }
    Tail(speed);
    return true;
}

bool CWheelVehicle::WreckFrame() {
    const float start = float(AnimStart[kDestroyedRange]), end = float(AnimEnd[kDestroyedRange]);
    return PlayWreck(ChannelState, {start, end, 1.0f, kDestroyed, kDestroyedPose});
}

void CWheelVehicle::StartWreck() {
    PlayOnce(KillSound);
    StopEngineSounds();
    if (KillEffect) {
        KillEffect->StartAt(GetCenter());
    }
}

int32_t CWheelVehicle::SetupViewCamera(CCamera* camera) { return SetupChaseCamera(camera, kWheelEyeHeight); }

int32_t CWheelVehicle::SetupZoomCamera(CCamera* camera) { return SetupChaseCamera(camera, kWheelEyeHeight); }

CMatrix* CWheelVehicle::GetAimMatrix() { return AimMatrixOf(nullptr); }

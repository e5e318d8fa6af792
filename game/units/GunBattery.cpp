/*
 * Runs a gun emplacement that stays in place: it turns its turret and fires while live, and plays
 * a wreck animation once destroyed. LoadFrameInfo supplies the animation ranges and the turret
 * frame that Update, WreckFrame and GetAimMatrix rely on. Tail ends live and wrecked frames alike,
 * unless OpenFrame calls the frame off.
 */
#include "game/units/GunBattery.h"

#include <algorithm>

#include "engine/render/Model.h"
#include "game/weapons/Effect.h"

namespace {

constexpr float kBatteryEyeHeight = 6.0f;
constexpr float kWreckAnimationSpeed = 2.0f;

}  // namespace

CGGHoudai::~CGGHoudai() { ReleaseSound(KillSound); }

bool CGGHoudai::Init() {
    InitBase(kUnitGunBattery);
    std::fill(std::begin(AnimStart), std::end(AnimStart), 0);
    std::fill(std::begin(AnimEnd), std::end(AnimEnd), 0);
    std::fill(std::begin(ChannelState), std::end(ChannelState), 0);
    SpareFrames[0] = SpareFrames[1] = nullptr;
    TurretFrame = nullptr;
    TurretAngle = 0.0f;
    return true;
}

bool CGGHoudai::LoadFrameInfo(const char* path) {
    // Layout: all range starts, all range ends, then three frame indices. With three ranges, the
    // ends would begin at 3 and the turret index sit at 6.
    int32_t values[kRanges * 2 + 3];
    PresetFrameInfo(values, AnimStart, AnimEnd);
    if (!ReadFrameInfo(path, values)) {
        // Leaves before the copies below, so a failed read does not put half-filled values into
        // the ranges or frames.
        return false;
    }
    std::copy_n(values, kRanges, AnimStart);
    std::copy_n(values + kRanges, kRanges, AnimEnd);
    TurretFrame = FrameAt(values[kRanges * 2]);
    SpareFrames[0] = FrameAt(values[kRanges * 2 + 1]);
    SpareFrames[1] = FrameAt(values[kRanges * 2 + 2]);
    return true;
}

void CGGHoudai::AttachSound(int handle, CSoundEffect* sound) {
    if (handle == kKillSound) {
        KeepSound(KillSound, sound);
    } else {
        CVehicleUnit::AttachSound(handle, sound);
    }
}

bool CGGHoudai::Update() {
    PrevSpeed = Speed;
    bool live = false;
    if (!OpenFrame(live)) {
        return true;
    }
    if (live) {
        SelectBodyWeapon();
        FireSelectedWeapon();
        RestPose(ChannelState, kChannels, AnimStart[kRestRange], AnimEnd[kRestRange]);
        // The angle is updated before it is applied, so the turret frame shows this frame's turn.
        TurnTurretAngle();
        TurnFrameY(TurretFrame, TurretAngle);
    }
    Tail();
    return true;
}

bool CGGHoudai::WreckFrame() {
    const float start = float(AnimStart[kDestroyedRange]), end = float(AnimEnd[kDestroyedRange]);
    return PlayWreck(ChannelState, {start, end, kWreckAnimationSpeed, kDestroyed, kDestroyedPose});
}

void CGGHoudai::StartWreck() {
    PlayOnce(KillSound);
    // The effect needs a model frame to hang on; the sound above plays even without a model.
    if (KillEffect && Model) {
        KillEffect->StartAttached(Model->GetFirstFrame());
    }
}

// The battery does not test the play area.
void CGGHoudai::Tail() {
    // Zeroed every frame, so PrevSpeed also reads 0 from the next Update on.
    Speed = 0.0f;
    FallToGround();
    PlaceModel(CVector3(0.0f, 1.0f, 0.0f));
    UpdateDamageLamp();
    DropUnknownTarget();
    UpdateWeapons();
}

int32_t CGGHoudai::SetupViewCamera(CCamera* camera) { return SetupChaseCamera(camera, kBatteryEyeHeight); }

int32_t CGGHoudai::SetupZoomCamera(CCamera* camera) { return SetupChaseCamera(camera, kBatteryEyeHeight); }

CMatrix* CGGHoudai::GetAimMatrix() { return AimMatrixOf(TurretFrame); }

/*
 * Runs one frame of a turreted, tracked vehicle. Update steers, drives, fires and then aims turret
 * and gun while durability lasts, and otherwise hands over to Wreck; both paths end in Tail. The
 * two vehicles share this sequence and differ through the virtual hooks: the colliding one has its
 * old position saved at the start of Update and corrected in AfterFall, the other moves its gun in
 * AimGun. ChannelState records what each animation channel plays, and also tells Wreck whether the
 * destruction has already been started.
 */
#include "game/units/Tank.h"

#include <algorithm>

#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "game/units/TankCollision.h"
#include "game/weapons/Effect.h"

namespace {

constexpr float kTankEyeHeight = 6.0f;
constexpr int32_t kTrackScrollStep = 2;
constexpr int32_t kTrackScrollLast = 10;
constexpr float kWreckAnimationSpeed = 2.0f;

}  // namespace

bool CTankBase::Init() {
    InitTank(kUnitTank);
    return true;
}

void CTankBase::InitTank(int32_t type) {
    InitVehicle(type);
    std::fill(std::begin(AnimStart), std::end(AnimStart), 0);
    std::fill(std::begin(AnimEnd), std::end(AnimEnd), 0);
    std::fill(std::begin(ChannelState), std::end(ChannelState), 0);
    SpareFrame = GunFrame = nullptr;
    TrackFrames[0] = TrackFrames[1] = nullptr;
    GunElevation = 0.0f;
    TrackScroll = 0;
}

bool CCaterpillarVehicle::Init() {
    InitTank(kUnitCaterpillar);
    return true;
}

bool CTankBase::LoadFrameInfo(const char* path) {
    // Fifteen values: 0 to 5 are the range starts, 6 to 11 the range ends, then the turret, gun
    // and spare frame numbers. They are copied to the members only after a successful read.
    int32_t values[kRanges * 2 + 3];
    PresetFrameInfo(values, AnimStart, AnimEnd);
    if (!ReadFrameInfo(path, values)) {
        return false;
    }
    std::copy_n(values, kRanges, AnimStart);
    std::copy_n(values + kRanges, kRanges, AnimEnd);
    TurretFrame = FrameAt(values[kRanges * 2]);
    GunFrame = FrameAt(values[kRanges * 2 + 1]);
    SpareFrame = FrameAt(values[kRanges * 2 + 2]);
    return true;
}

void CTankBase::FindTrackFrames() {
    if (!Model) {
        return;
    }
    for (int32_t i = 0; i < Model->GetFrameCount(); ++i) {
        CFrame* frame = Model->GetFrame(i);
        for (int track = 0; track < 2; ++track) {
            if (frame && frame->GetId() == kTrackFrameIds[track]) {
                frame->AllocTextureOffsets();
                TrackFrames[track] = frame;
            }
        }
    }
}

bool CTankBase::Update() {
    // Has to be saved before anything moves: AfterFall derives Motion from it, and the wall test
    // uses it as the start of this frame's path.
    if (Collides()) {
        PrevPosition = Position;
    }
    PrevSpeed = Speed;
    float speed = 0.0f;
    // Durability is tested before Alive, because a destroyed vehicle must still reach Wreck each
    // frame to advance its effect, even with Alive at 0.
    if (Durability <= 0) {
        Wreck();
    } else {
        if (!Alive) {
            return true;
        }
        ToggleRadar();
        TurnBody();
        speed = Drive(float(AnimStart[kForwardRange]), float(AnimStart[kReverseRange]), true);
        MoveAlongFront(speed);
        SelectBodyWeapon();
        FireSelectedWeapon();
        RestPose(ChannelState, kChannels, AnimStart[kRestRange], AnimEnd[kRestRange]);
        TurnTurretAngle();
        TurnFrameY(TurretFrame, TurretAngle);
        AimGun();
    }
    Tail(speed);
    return true;
}

void CTankBase::Wreck() {
    Alive = AliveWhenDestroyed();
    State = kDestroyed;
    if (KillEffect && KillEffect->IsActive()) {
        KillEffect->Update();
    }
    // Channel 0 is the latch for the one-time part below. The loop sets the pose even without a
    // model, so sound and effect start just once.
    if (ChannelState[0] == kDestroyedPose) {
        return;
    }
    for (int c = 0; c < kChannels; ++c) {
        if (ChannelState[c] != kDestroyedPose) {
            if (Model) {
                Model->PlayAnimation(c + 1, float(AnimStart[kDestroyedRange]), float(AnimEnd[kDestroyedRange]),
                                     kWreckAnimationSpeed, false);
            }
            ChannelState[c] = kDestroyedPose;
        }
    }
    PlayOnce(KillSound);
    StopEngineSounds();
    if (KillEffect && Model) {
        KillEffect->StartAttached(Model->GetFirstFrame());
    }
    ReleaseAllTriggers();
}

// The counter goes 2, 4, 6, 8, 10, 0 whichever way the vehicle drives; direction only sets the
// sign of the offset. At count 4 and direction 1 the offset is 4 * 0.002734375 * -1 = -0.0109375.
void CTankBase::ScrollTracks(int direction) {
    TrackScroll += kTrackScrollStep;
    if (TrackScroll > kTrackScrollLast) {
        TrackScroll = 0;
    }
    const float offset = float(TrackScroll) * kTrackScrollUnit * float(-direction);
    for (CFrame* track : TrackFrames) {
        if (track) {
            track->SetTextureOffset(0, 0.0f, offset);
        }
    }
}

// Only the sign of Pitch counts. Each call moves the angle by 0.01 within -0.2 to 0, so the full
// travel takes about twenty frames; a Pitch of 0 holds the angle.
void CCaterpillarVehicle::AimGun() {
    if (Control.Pitch > 0.0f) {
        GunElevation += kGunStep;
        if (GunElevation > 0.0f) {
            GunElevation = 0.0f;
        }
    } else if (Control.Pitch < 0.0f) {
        GunElevation -= kGunStep;
        if (GunElevation < kGunLowest) {
            GunElevation = kGunLowest;
        }
    }
    TurnFrameX(GunFrame, GunElevation);
}

// Motion is the frame's raw move while the collision runs, then its direction.
void CTankBase::AfterFall() {
    if (!Collides()) {
        return;
    }
    // A vehicle that has not moved skips the collision, which also keeps a zero vector away from
    // Normalize.
    if (Position.x == PrevPosition.x && Position.y == PrevPosition.y && Position.z == PrevPosition.z) {
        Motion = CVector3();
        return;
    }
    Motion = Position - PrevPosition;
    CollideMapObjects();
    // Motion keeps the direction of the attempted move; it is not recomputed from the position the
    // collision corrected.
    Motion.Normalize();
}

int32_t CTankBase::SetupViewCamera(CCamera* camera) { return SetupChaseCamera(camera, kTankEyeHeight, TurretFrame); }

int32_t CTankBase::SetupZoomCamera(CCamera* camera) { return SetupChaseCamera(camera, kTankEyeHeight, TurretFrame); }

CMatrix* CTankBase::GetAimMatrix() { return AimMatrixOf(TurretFrame); }

bool CTank::CollideMapObjects() {
    TankCollision collision{Map, Model, PrevPosition, Motion};
    return collision.Run(Position, VerticalSpeed, OnGround);
}

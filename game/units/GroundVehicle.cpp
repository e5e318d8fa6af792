/*
 * Turns the signed forward input into a speed, engine sounds and drive animation, then settles the
 * vehicle for the frame. Drive returns the speed that MoveAlongFront applies to Position and Tail
 * stores in Speed. State carries the last choice between frames, so the engine sounds switch only
 * on a change; MoveAlongFront also reads it, and so needs Drive to have set it first.
 */
#include "game/units/GroundVehicle.h"

#include <algorithm>

#include "engine/render/Model.h"
#include "game/shell/SoundEffect.h"

namespace {

constexpr int32_t kDriveChannel = 1;

}  // namespace

CGroundVehicle::~CGroundVehicle() {
    // Must come before the releases, since stopping needs the sound pointers together with their
    // channels.
    StopEngineSounds();
    ReleaseSound(IdleSound);
    ReleaseSound(RunSound);
    ReleaseSound(KillSound);
}

void CGroundVehicle::InitVehicle(int32_t type) {
    InitBase(type);
    TurretFrame = nullptr;
    TurretAngle = 0.0f;
    IdleChannel = kNoChannel;
    RunChannel = kNoChannel;
}

void CGroundVehicle::AttachSound(int handle, CSoundEffect* sound) {
    switch (handle) {
        case kIdleSound: KeepSound(IdleSound, sound); break;
        case kRunSound: KeepSound(RunSound, sound); break;
        case kKillSound: KeepSound(KillSound, sound); break;
        default: CVehicleUnit::AttachSound(handle, sound); break;
    }
}

CSoundEffect* CGroundVehicle::GetSound(int handle) const {
    switch (handle) {
        case kIdleSound: return IdleSound;
        case kRunSound: return RunSound;
        case kKillSound: return KillSound;
        default: return nullptr;
    }
}

void CGroundVehicle::StopEngineSounds() {
    StopSound(IdleSound, IdleChannel);
    StopSound(RunSound, RunChannel);
}

void CGroundVehicle::DriveOn(float rangeStart) {
    if (State != kDriving) {
        StopSound(IdleSound, IdleChannel);
        RunChannel = StartAtModel(RunSound);
        if (Model) {
            Model->PlayAnimation(kDriveChannel, rangeStart, rangeStart + kDriveStartEnd, 1.0f, false);
        }
    }
    // Takes over once the starting range has run out: with rangeStart 200, 200 to 260 plays once,
    // then 261 to 320 repeats.
    if (Model && !Model->IsAnimationPlaying(kDriveChannel)) {
        Model->PlayAnimation(kDriveChannel, rangeStart + kDriveLoopStart, rangeStart + kDriveLoopEnd, 1.0f, true);
    }
    State = kDriving;
}

float CGroundVehicle::Drive(const float forwardStart, const float reverseStart, bool stopAtRest) {
    if (Control.Forward > 0.0f) {
        DriveOn(forwardStart);
        ScrollTracks(1);
        return Spec.ForwardSpeed * Control.Forward;
    }
    if (Control.Forward < 0.0f) {
        DriveOn(reverseStart);
        ScrollTracks(-1);
        return Spec.ReverseSpeed * Control.Forward;
    }
    if (State != kIdling) {
        StopSound(RunSound, RunChannel);
        IdleChannel = StartAtModel(IdleSound);
        // Without a stop range the drive channel would keep looping the last drive range.
        if (Model && (Speed != 0.0f || stopAtRest)) {
            // Speed still holds the last value Tail stored, so its sign tells the direction being
            // left; zero takes the reverse range.
            const float s = Speed > 0.0f ? forwardStart : reverseStart;
            Model->PlayAnimation(kDriveChannel, s + kDriveStopStart, s + kDriveStopEnd, 1.0f, false);
        }
    }
    State = kIdling;
    // A PrevSpeed of 0.025 rolls out as 0.015, 0.005, then 0; a negative one clamps to 0 at once.
    return std::max(PrevSpeed - kRollOut, 0.0f);
}

void CGroundVehicle::Tail(float speed) {
    Speed = speed;
    FallToGround();
    AfterFall();
    PlaceModel(CVector3(0.0f, 1.0f, 0.0f));
    CheckPlayArea();
    UpdateDamageLamp();
    DropUnknownTarget();
    UpdateWeapons();
}

void CGroundVehicle::MoveAlongFront(float speed) {
    Position += CVector3(Front.x * speed, Front.y * speed, Front.z * speed);
    FollowSound(State == kIdling ? IdleSound : RunSound, State == kIdling ? IdleChannel : RunChannel);
}

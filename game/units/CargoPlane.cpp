/*
 * Flies a plane that steers itself: each update picks a state from height and life, turns that
 * state into a throttle of 0 or 1, and steps along the heading by speed times throttle. Once
 * destroyed, the state is final and the throttle only falls.
 */
#include "game/units/CargoPlane.h"

#include <algorithm>

#include "engine/render/Model.h"

namespace {

constexpr float kPlaneEyeHeight = 7.0f;

}  // namespace

CCargoPlane::CCargoPlane() : CUnarmedVehicle(kPlaneEyeHeight) { Init(); }

CCargoPlane::~CCargoPlane() {
    for (CSoundEffect*& sound : Sounds) {
        ReleaseSound(sound);
    }
}

bool CCargoPlane::Init() {
    InitBase(kUnitCargoPlane);
    InitSpecDefaults();
    Control.Forward = 0.0f;
    // Update starts the flight sound only while its channel is negative, so the zeros the array
    // begins with would keep it silent.
    std::fill(std::begin(Channels), std::end(Channels), kNoChannel);
    return true;
}

void CCargoPlane::AttachSound(int handle, CSoundEffect* sound) {
    if (handle >= 0 && handle < kSounds) {
        KeepSound(Sounds[handle], sound);
    } else {
        CVehicleUnit::AttachSound(handle, sound);
    }
}

bool CCargoPlane::Update() {
    if (State != kDestroyed) {
        State = Position.y > kFlightHeight && Alive ? kFlying : kStanding;
    }
    if (Durability <= 0) {
        Alive = 0;
        // True only in the first destroyed frame, since State is set below; the destruction sound
        // therefore starts once.
        if (State != kDestroyed) {
            PlayOnce(Sounds[kKillSound]);
            StopSound(Sounds[kFlightSound], Channels[kFlightSound]);
        }
        Control.Forward = std::max(Control.Forward - kRunDown, 0.0f);
        State = kDestroyed;
    } else if (!Alive) {
        // A plane that is not alive but still has durability stays where it is.
        return true;
    } else if (State == kFlying) {
        if (Channels[kFlightSound] < 0) {
            Channels[kFlightSound] = StartAtModel(Sounds[kFlightSound]);
        }
        Control.Forward = 1.0f;
    } else {
        Control.Forward = 0.0f;
    }
    const float step = Spec.ForwardSpeed * Control.Forward;
    Position += CVector3(Front.x * step, Front.y * step, Front.z * step);
    if (State == kFlying) {
        FollowSound(Sounds[kFlightSound], Channels[kFlightSound]);
    }
    PrevSpeed = Speed;
    PlaceModel(CVector3(), 0, false);
    CheckPlayArea();
    UpdateDamageLamp();
    return true;
}

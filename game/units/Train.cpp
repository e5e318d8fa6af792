/*
 * Runs the train as two states chosen by its durability, with one step along Front per frame.
 * UnitMgr attaches the sounds after construction; Update starts the running sound on entering that
 * state and keeps its channel, so that the sound can be stopped on destruction.
 */
#include "game/units/Train.h"

#include <algorithm>

#include "engine/render/Model.h"
#include "game/shell/SoundEffect.h"

namespace {

constexpr float kTrainEyeHeight = 6.0f;

}  // namespace

CTrain::CTrain() : CUnarmedVehicle(kTrainEyeHeight) { Init(); }

CTrain::~CTrain() {
    ReleaseSound(RunSound);
    ReleaseSound(KillSound);
}

bool CTrain::Init() {
    InitBase(kUnitTrain);
    InitSpecDefaults();
    Control.Forward = 1.0f;
    RunChannel = kNoChannel;
    return true;
}

void CTrain::AttachSound(int handle, CSoundEffect* sound) {
    switch (handle) {
        case kRunSound: KeepSound(RunSound, sound); break;
        case kKillSound: KeepSound(KillSound, sound); break;
        default: CVehicleUnit::AttachSound(handle, sound); break;
    }
}

bool CTrain::Update() {
    if (!Alive) {
        SetVisible(false);
        return true;
    }
    if (Durability != 0) {
        if (State != kRunning && RunSound) {
            RunChannel = StartAtModel(RunSound);
        }
        State = kRunning;
    } else {
        if (State != kDestroyed) {
            PlayOnce(KillSound);
            if (RunSound && RunChannel >= 0) {
                RunSound->Stop(RunChannel);
            }
        }
        // From full throttle, losing 0.003 per frame, the wreck takes ever shorter steps for about
        // 333 frames and then stands still.
        Control.Forward = std::max(Control.Forward - kRunDown, 0.0f);
        State = kDestroyed;
    }
    const float step = Spec.ForwardSpeed * Control.Forward;
    Position += CVector3(Front.x * step, Front.y * step, Front.z * step);
    if (State == kRunning) {
        FollowSound(RunSound, RunChannel);
    }
    if (Position.z < 0.0f) {
        // Takes effect on the next call, which hides the model and returns before moving.
        Alive = 0;
    }
    PrevSpeed = Speed;
    PlaceModel(CVector3(), 0, false);
    CheckPlayArea();
    UpdateDamageLamp();
    return true;
}

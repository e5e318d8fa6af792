/*
 * Runs the helicopter as a small state machine. Each update handles either the wreck, the rotor
 * spin-up on the ground or the flight controls. For a living machine a shared last step then
 * compares its height with the ground and sets the state that picks the next frame's branch.
 * Lift-off therefore needs no state change of its own: raising the position is enough.
 */
#include "game/units/CombatHeri.h"

#include <algorithm>
#include <cstdint>

#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "game/battle/BattleMap.h"
#include "game/weapons/Effect.h"

namespace {

constexpr float kHeliEyeHeight = 7.0f;
// Radians a frame in flight. Both steps must stay below a full turn, because TurnRotors takes off
// at most one turn per call.
constexpr float kMainRotorStep = 1.0f;
constexpr float kTailRotorStep = 6.0f;

}  // namespace

CCombatHeri::~CCombatHeri() {
    StopSound(FlightSound, FlightChannel);
    ReleaseSound(FlightSound);
    ReleaseSound(DestroyedSound);
}

// Leaves the two sound pointers alone, so sounds already attached survive a repeated call.
bool CCombatHeri::Init() {
    InitBase(kUnitCombatHeri);
    AimFrame = MainRotorFrame = TailRotorFrame = TurretFrame = nullptr;
    FlightHiddenFrames[0] = FlightHiddenFrames[1] = nullptr;
    RotorSpin = 0;
    MainRotorAngle = TailRotorAngle = TurretAngle = 0.0f;
    FlightChannel = kNoChannel;
    return true;
}

bool CCombatHeri::LoadFrameInfo(const char* path) {
    int32_t values[9];
    PresetFrameInfo(values, {}, {});
    // The frame pointers are assigned only after a successful read, so a failed one leaves them as
    // they were. Values 0, 1 and 8 are not used here.
    if (!ReadFrameInfo(path, values)) {
        return false;
    }
    AimFrame = FrameAt(values[2]);
    FlightHiddenFrames[0] = FrameAt(values[3]);
    MainRotorFrame = FrameAt(values[4]);
    FlightHiddenFrames[1] = FrameAt(values[5]);
    TailRotorFrame = FrameAt(values[6]);
    TurretFrame = FrameAt(values[7]);
    return true;
}

void CCombatHeri::AttachSound(int handle, CSoundEffect* sound) {
    switch (handle) {
        case kFlightSound: KeepSound(FlightSound, sound); break;
        case kKillSound: KeepSound(DestroyedSound, sound); break;
        default: CVehicleUnit::AttachSound(handle, sound); break;
    }
}

bool CCombatHeri::Update() {
    // Tested before Alive, because Wreck clears Alive and must still run in later frames to keep
    // the explosion and the weapons updating.
    if (Durability < 1) {
        Wreck();
        return true;
    }
    if (!Alive) {
        return true;
    }
    ToggleRadar();
    float horizontalSpeed = 0.0f;
    if (State == kLanded) {
        Landed();
    } else {
        horizontalSpeed = Airborne();
    }
    Tail(horizontalSpeed);
    return true;
}

// The wreck stays where it fell, hidden behind its explosion.
void CCombatHeri::Wreck() {
    Alive = 0;
    ReleaseAllTriggers();
    UpdateWeapons();
    if (KillEffect && KillEffect->IsActive()) {
        KillEffect->Update();
    }
    // Holds only in the first wrecked frame, so the sound, the explosion and the hiding happen
    // once. State must be set after this block.
    if (State != kDestroyed) {
        PlayOnce(DestroyedSound);
        StopSound(FlightSound, FlightChannel);
        if (KillEffect && Model) {
            KillEffect->StartAttached(Model->GetFirstFrame());
        }
        SetVisible(false);
    }
    State = kDestroyed;
}

void CCombatHeri::Landed() {
    if (Control.Pitch >= 0.0f) {
        RotorSpin = std::max(RotorSpin - 1, 0);
        StopSound(FlightSound, FlightChannel);
    } else {
        ++RotorSpin;
        // The counter gains one per frame of climb input, so from rest it reaches 300 after 300
        // frames and the 301st lifts the machine. Negative pitch means climb: -1 raises it by 0.5.
        if (RotorSpin > kFullSpin) {
            RotorSpin = kFullSpin;
            Position.y -= Control.Pitch * kClimbRate;
        }
        StartRotorSound();
    }
    // The turn steps are divided by RotorSpin, so zero has to be kept out.
    if (RotorSpin > 0) {
        TurnRotors(kMainRotorStep / float(RotorSpin), kTailRotorStep / float(RotorSpin));
    }
}

float CCombatHeri::Airborne() {
    TurnBody();
    Position.y -= Control.Pitch * kClimbRate;
    float speed = 0.0f;
    if (Control.Forward > 0.0f) {
        State = kAirborne;
        speed = Spec.ForwardSpeed * Control.Forward;
        // Any tilt a mission or a peer gives: the step is taken in 64 bits, where it cannot overflow.
        Yaw2 = int32_t(std::min<int64_t>(int64_t(Yaw2) + kTiltStep, kMaxTilt));
    } else if (Control.Forward < 0.0f) {
        State = kAirborne;
        speed = Spec.ReverseSpeed * Control.Forward;
        Yaw2 = int32_t(std::max<int64_t>(int64_t(Yaw2) - kTiltStep, -kMaxTilt));
    } else {
        State = kHovering;
        // Levels out by 100 a frame and snaps to 0 within one step, so it cannot swing past: 250,
        // 150, 50, 0.
        Yaw2 = Yaw2 > kTiltStep ? Yaw2 - kTiltStep : Yaw2 < -kTiltStep ? Yaw2 + kTiltStep : 0;
    }
    for (CFrame* frame : FlightHiddenFrames) {
        if (frame) {
            frame->SetDrawEnabled(false);
        }
    }
    StartRotorSound();
    if (speed != 0.0f) {
        // Only the horizontal part of the heading counts, brought back to length 1, so a raised or
        // lowered nose neither slows the flight nor changes the height: (0.6, 0.8, 0) becomes (1,
        // 0, 0). A vertical heading has no such part and gives no movement.
        CVector3 direction(Front.x, 0.0f, Front.z);
        if (direction.x != 0.0f || direction.z != 0.0f) {
            direction.Normalize();
            Position += CVector3(direction.x * speed, 0.0f, direction.z * speed);
        }
    }
    FollowSound(FlightSound, FlightChannel);
    SelectBodyWeapon();
    FireSelectedWeapon();
    TurnRotors(kMainRotorStep, kTailRotorStep);
    // Without strafe input the turret keeps its angle; it can turn a quarter circle to either
    // side.
    if (Control.Strafe > 0.0f) {
        TurretAngle = std::min(TurretAngle + kTurretStep, kTurretLimit);
    } else if (Control.Strafe < 0.0f) {
        TurretAngle = std::max(TurretAngle - kTurretStep, -kTurretLimit);
    }
    TurnFrameY(TurretFrame, TurretAngle);
    return speed;
}

void CCombatHeri::TurnRotors(float main, float tail) {
    MainRotorAngle += main;
    if (MainRotorAngle > kTwoPi) {
        MainRotorAngle -= kTwoPi;
    }
    TailRotorAngle += tail;
    // One subtraction is enough: an angle of 6 plus a step of 6 makes 12, which wraps to about
    // 5.72.
    if (TailRotorAngle > kTwoPi) {
        TailRotorAngle -= kTwoPi;
    }
    TurnFrameY(MainRotorFrame, MainRotorAngle);
    TurnFrameX(TailRotorFrame, TailRotorAngle);
}

void CCombatHeri::StartRotorSound() {
    // Called every frame while the rotors are driven, so the channel test keeps a running sound
    // from being started again.
    if (FlightChannel < 0) {
        FlightChannel = StartAtModel(FlightSound);
    }
}

void CCombatHeri::Tail(float horizontalSpeed) {
    CVector3 up(0.0f, 1.0f, 0.0f);
    // Without a map the ground is taken as one unit below, so the machine always counts as
    // airborne.
    const float ground = Map ? Map->GetGroundHeight(Position.x, Position.z, &GroundNormal) : Position.y - 1.0f;
    if (Position.y <= ground) {
        Position.y = ground;
        up = GroundNormal;
        VerticalSpeed = 0.0f;
        // Touching the ground while still moving forward or backward does not land it: it is held
        // at ground height, follows the slope and keeps its flight controls until the horizontal
        // speed is exactly 0.
        OnGround = horizontalSpeed == 0.0f ? 1 : 0;
        State = horizontalSpeed == 0.0f ? kLanded : kAirborne;
    } else {
        OnGround = 0;
        State = kAirborne;
    }
    PrevSpeed = Speed;
    PlaceModel(up, Yaw2);
    CheckPlayArea(/*keepOther=*/true);
    UpdateDamageLamp();
    DropUnknownTarget();
    UpdateWeapons();
}

// The view and zoom cameras share one chase set-up and eye height; keep the two calls alike if
// they are to match.
int32_t CCombatHeri::SetupViewCamera(CCamera* camera) { return SetupChaseCamera(camera, kHeliEyeHeight); }

int32_t CCombatHeri::SetupZoomCamera(CCamera* camera) { return SetupChaseCamera(camera, kHeliEyeHeight); }

/*
 * Runs the walking machine's life cycle, movement, damage and crew scaling. Update is the frame: a
 * living unit goes through ControlStep, which turns the control block into heading, displacement,
 * twists, aim, fire and animation, and then through Tail, which applies gravity, collision, model
 * placement, lamps and weapons. A dying unit skips the control step but keeps falling through Tail
 * until its death animation ends. State, MoveDirection and the twists are shared with the
 * animation code, which also ends a dash. The speeds and the crew factors are set up beforehand
 * from Spec and the fitted weapons.
 */
#include "game/units/PowerLoader.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/MathTable.h"
#include "engine/render/Model.h"
#include "game/battle/BattleMap.h"
#include "game/battle/SquadMember.h"
#include "game/shell/SoundEffect.h"
#include "game/units/UnitNumbers.h"
#include "game/units/VectorOps.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/Effect.h"
#include "game/weapons/Weapon.h"

namespace {

constexpr float kDiagonal = 0.707f;
constexpr float kWalkableNormalY = 0.577f;  // slopes up to about 54.8 degrees
// Extra distance along the normal, so that a unit pushed off a steep slope ends clear of its plane
// and not exactly on it.
constexpr float kSlopeSpare = 0.2f;
constexpr float kPitchStep = 0.02f;
constexpr float kPitchUp = 0.75f;
constexpr float kPitchDown = -1.0f;
constexpr float kTwistStep = 0.16f;
constexpr float kQuarterPi = std::numbers::pi_v<float> / 4.0f;
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
// 17 starts, 17 ends and two frame numbers make 36 values. With the version and the 11 mount
// frames that is 48 numbers of 4 bytes, the 192 bytes of the file.
constexpr int kFrameInfoValues = 2 * CPowerLoader::kAnimRanges + 2;
constexpr int kPlayAreaLamp = 0;
constexpr int kInnerAreaLamp = 1;
constexpr int kLowLifeLamp = 4;
constexpr float kLowLife = 0.3f;
constexpr int kCarriedSlots = 6;  // the hand, shoulder and pocket slots carry the load
constexpr float kFullLoad = 10000.0f;
constexpr float kFullLoadPenalty = 0.3f;

// Indices into the factor array of ApplyCrewSkill, which does not read entries 1 and 2.
enum CrewFactor { kCrewMove = 0, kCrewSniping = 3, kCrewDefence = 4, kCrewSearch = 5 };
enum ArmourSide { kArmourFront = 0, kArmourRear = 1, kArmourSide = 2 };

// Moves toward 0 by one step, stopping at 0.
float TwistTowardZero(float twist) {
    // The clamp stops the step from swinging past the middle: 0.1 becomes 0, not -0.06.
    if (twist > 0.0f) return std::max(twist - kTwistStep, 0.0f);
    if (twist < 0.0f) return std::min(twist + kTwistStep, 0.0f);
    return twist;
}

// The twist after one step toward a limit (sign of the step = sign of the limit).
float TwistToward(float twist, float limit) {
    // From 0 a limit of a quarter pi (0.785) is reached in five steps: 0.16, 0.32, 0.48, 0.64,
    // 0.785. A twist already beyond the limit on the same side drops to it at once, without
    // stepping.
    return limit > 0.0f ? std::min(twist + kTwistStep, limit) : std::max(twist - kTwistStep, limit);
}

// A frame number some frames after another, kept in the i32 range (the file is outside input).
int32_t FrameAfter(int32_t frame, int32_t frames) {
    // The sum is taken in 64 bits because signed 32-bit overflow is undefined. Only the upper end
    // needs a bound, since the callers add small positive counts.
    return int32_t(std::min<int64_t>(int64_t(frame) + frames, INT32_MAX));
}

}  // namespace

// Gives back the references the loader holds: model, kill effect and sounds. The weapons in the
// slots are not released here.
CPowerLoader::~CPowerLoader() {
    if (Model) {
        Model->Release();
        Model = nullptr;
    }
    if (KillEffect) {
        KillEffect->Release();
        KillEffect = nullptr;
    }
    for (CSoundEffect*& sound : Sounds) {
        if (sound) {
            sound->Release();
            sound = nullptr;
        }
    }
}

bool CPowerLoader::Init() {
    // Also runs from the constructor. The sound pointers below are cleared without a release, so
    // Init belongs before the first SetSound.
    InitBase(kUnitPowerLoader, 0);
    MoveDirection = 0;
    std::fill(std::begin(AnimStart), std::end(AnimStart), 0);
    std::fill(std::begin(AnimEnd), std::end(AnimEnd), 0);
    std::fill(std::begin(StepFrames), std::end(StepFrames), 0);
    UpperState = LowerState = 0;
    UpperBodyFrame = LegFrame = nullptr;
    UpperTwist = AimPitch = LowerTwist = 0.0f;
    UpperLeadIn = LowerLeadIn = CannonReady = HasPassiveSensor = 0;
    DashCooldown = 0;
    std::fill(std::begin(Sounds), std::end(Sounds), nullptr);
    return true;
}

bool CPowerLoader::LoadFrameInfo(const char* path) {
    int32_t values[kFrameInfoValues];
    // Preset before reading, because a file that ends early fills only the front of the array
    // while all of it is copied out below.
    PresetFrameInfo(values, AnimStart, AnimEnd);
    if (!ReadFrameInfo(path, values)) {
        return false;
    }
    std::copy_n(values, kAnimRanges, AnimStart);
    std::copy_n(values + kAnimRanges, kAnimRanges, AnimEnd);
    UpperBodyFrame = FrameAt(values[2 * kAnimRanges]);
    LegFrame = FrameAt(values[2 * kAnimRanges + 1]);
    // The footfalls lie at fixed offsets from the starts of the walk and walk-back ranges: a walk
    // range starting at 100 steps at 101 and 130. PlayFootsteps uses the same offsets for the leg
    // drive sound, so a change here needs one there.
    StepFrames[0] = FrameAfter(AnimStart[1], 30);
    StepFrames[1] = FrameAfter(AnimStart[1], 1);
    StepFrames[2] = FrameAfter(AnimStart[2], 1);
    StepFrames[3] = FrameAfter(AnimStart[2], 36);
    return true;
}

void CPowerLoader::CopySpeedsFromSpec() {
    WalkSpeed = Spec.ForwardSpeed;
    BackSpeed = Spec.ReverseSpeed;
}

void CPowerLoader::SetSound(int32_t handle, CSoundEffect* sound) {
    if (handle < 0 || handle >= kSounds) {
        if (sound) sound->Release();
        return;
    }
    // The slot owns one reference, so the sound it held is released before it is replaced. A null
    // sound just empties the slot.
    if (Sounds[handle]) {
        Sounds[handle]->Release();
    }
    Sounds[handle] = sound;
}

// ---- The frame

bool CPowerLoader::Update() {
    // Taken before anything moves: Tail derives Motion from it, and the wall test uses it as the
    // start of the frame's path.
    PrevPosition = Position;
    if (Durability <= 0) {
        Alive = 0;
        // Done in every frame of a dead unit, so no weapon keeps firing on a trigger held at the
        // moment of death.
        for (CWeapon* weapon : Weapons) {
            if (weapon) weapon->ReleaseTrigger();
        }
        if (KillEffect && KillEffect->IsActive()) {
            KillEffect->Update();
        }
        // Once the death animation is over the wreck stays put and only its weapons are updated.
        // Until then Tail runs and updates them itself, so they advance once a frame on either
        // path.
        if (AnimateDeath()) {
            UpdateWeapons();
            return true;
        }
        Speed = 0.0f;
        Tail();
        return true;
    }
    if (!Alive) {
        return true;  // switched off: hangs where it is
    }
    ControlStep();
    Tail();
    return true;
}

void CPowerLoader::ControlStep() {
    ToggleRadar();
    // The counter starts at 0 and Tail adds one a frame, so a dash is possible 180 frames after
    // Init and again 180 frames after the last one began.
    if (Control.Dash && Control.Strafe != 0.0f && DashCooldown >= kDashCooldown) {
        State = kDashState;
        DashCooldown = 0;
    }
    // While the upper body is still leading into a new state the weapon selection stays as it is.
    if (!UpperLeadIn) {
        SelectWeapon();
    }
    // Truncated to whole angle units: a turn speed of 91 at half input gives 45.
    YawDelta = TruncateToInt(float(Spec.BodyTurnSpeed) * Control.Turn);
    Yaw = TurnedHeading(Yaw, YawDelta);
    float forward = 0.0f;
    float side = 0.0f;
    // Walk must come first: Displace takes its speeds, and UpdateTwists and Animate read the
    // MoveDirection it sets.
    Walk(forward, side);
    Displace(forward, side);
    UpdateTwists();
    // In radians; at full input the upper limit is reached from level in 38 frames. The clamp lets
    // a NaN through, since comparisons with it are false, hence the test after it.
    AimPitch = std::clamp(AimPitch + Control.Pitch * kPitchStep, kPitchDown, kPitchUp);
    if (std::isnan(AimPitch)) AimPitch = 0.0f;  // the pitch input comes from outside
    Fire();
    Animate();
}

// The speeds along the unit's axes and the walking direction of this frame.
void CPowerLoader::Walk(float& forward, float& side) {
    // A dash leaves MoveDirection as the last walking frame set it, so its side is fixed until
    // AnimateLegs ends it. The directions with no sideways part give no movement.
    if (State == kDashState) {
        forward = 0.0f;
        switch (MoveDirection) {
            case 2: case 3: case 4: side = kDashSpeed; break;
            case 6: case 7: case 8: side = -kDashSpeed; break;
            default: side = 0.0f; break;
        }
        return;
    }
    const float f = Control.Forward;
    const float s = Control.Strafe;
    const float speed = f < 0.0f ? BackSpeed : WalkSpeed;
    // Scaling both axes by 0.707 keeps a diagonal as fast as a straight walk: at speed 0.2 each
    // axis gets 0.1414, together 0.2 again.
    const bool diagonal = f != 0.0f && s != 0.0f;
    forward = diagonal ? speed * f * kDiagonal : speed * f;
    side = diagonal ? speed * s * kDiagonal : WalkSpeed * s;
    if (f > 0.0f) {
        // Directions run clockwise from 1 straight ahead: 3 is right, 5 back, 7 left, the even
        // numbers are the diagonals and 0 is standing. The twists, the dash tables and the leans
        // all depend on this numbering.
        MoveDirection = s > 0.0f ? 2 : s < 0.0f ? 8 : 1;
    } else if (f < 0.0f) {
        MoveDirection = s > 0.0f ? 4 : s < 0.0f ? 6 : 5;
    } else {
        MoveDirection = s > 0.0f ? 3 : s < 0.0f ? 7 : 0;
    }
}

float CPowerLoader::GroundAt(float x, float z, CVector3* normal) const {
    if (!Map) {
        // Without a map the ground is the plane y = 0.
        *normal = CVector3(0.0f, 1.0f, 0.0f);
        return 0.0f;
    }
    return Map->GetGroundHeight(x, z, normal);
}

// Moves along the axes over the terrain; steep ground pushes the candidate back out.
void CPowerLoader::Displace(float forward, float side) {
    CVector3 candidate = Plus(Plus(Position, Times(Front, forward)), Times(Right, side));
    candidate.y += VerticalSpeed - Spec.Gravity;
    CVector3 n;
    const float ground = GroundAt(candidate.x, candidate.z, &n);
    if (n.y >= kWalkableNormalY) {
        candidate.y = std::max(candidate.y, ground);
    } else {
        // Both are plane constants for the same normal, one through the ground point and one
        // through the candidate. Their x and z terms cancel, so b - a is n.y * (ground -
        // candidate.y), the depth below the slope measured along the normal. With n.y 0.5, ground
        // 10 and candidate 9 it is 0.5, and the push is 0.7 along n, partly sideways. A candidate
        // above the ground is left alone.
        const float a = -(n.x * candidate.x + n.y * ground + n.z * candidate.z);
        const float b = -(n.x * candidate.x + n.y * candidate.y + n.z * candidate.z);
        if (b > a) {
            candidate += Times(n, b - a + kSlopeSpare);
        }
    }
    const CVector3 step = candidate - Position;
    Position += step;
    // Horizontal only; falling does not count as speed.
    Speed = FastSqrt(step.x * step.x + step.z * step.z);
}

void CPowerLoader::UpdateTwists() {
    if (State == kDashState) {
        // The dash ranges are chosen by direction, so no twist is added to them.
        UpperTwist = LowerTwist = 0.0f;
        return;
    }
    switch (MoveDirection) {
        // Opposite diagonals lie on one line, so ahead-right and back-left share their angles.
        // Upper body and legs take opposite signs; reversing only one breaks the pairing.
        case 2: case 6:
            UpperTwist = TwistToward(UpperTwist, -kQuarterPi);
            LowerTwist = TwistToward(LowerTwist, kQuarterPi);
            break;
        case 3:
            UpperTwist = TwistToward(UpperTwist, -kHalfPi);
            LowerTwist = TwistToward(LowerTwist, kHalfPi);
            break;
        case 4: case 8:
            UpperTwist = TwistToward(UpperTwist, kQuarterPi);
            LowerTwist = TwistToward(LowerTwist, -kQuarterPi);
            break;
        case 7:
            UpperTwist = TwistToward(UpperTwist, kHalfPi);
            LowerTwist = TwistToward(LowerTwist, -kHalfPi);
            break;
        default:
            UpperTwist = TwistTowardZero(UpperTwist);
            LowerTwist = TwistTowardZero(LowerTwist);
            break;
    }
}

// Gravity, ground, map objects, model placement, lamps, weapons and scan: for living and
// dying units.
void CPowerLoader::Tail() {
    PrevSpeed = Speed;
    if (DashCooldown < kDashCooldown) {
        ++DashCooldown;
    }
    VerticalSpeed -= Spec.Gravity;
    Position.y += VerticalSpeed;
    const float ground = GroundAt(Position.x, Position.z, &GroundNormal);
    // A standing unit sinks by gravity each frame and is lifted back here, which keeps OnGround
    // set and stops the fall speed from building up.
    if (Position.y < ground) {
        Position.y = ground;
        VerticalSpeed = 0.0f;
        OnGround = 1;
    } else {
        OnGround = 0;
    }
    // A unit that did not move skips collision, and a zero vector is never normalized. On a
    // building floor above the terrain gravity still moves it down, so collision runs and catches
    // it again every frame.
    if (Position.x == PrevPosition.x && Position.y == PrevPosition.y && Position.z == PrevPosition.z) {
        Motion = CVector3();
    } else {
        Motion = Position - PrevPosition;
        Motion.Normalize();
        CollideMapObjects();
    }
    // After collision, so the model is drawn at the corrected position.
    PlaceModel();
    const int32_t area = Map ? Map->CheckArea(&Position) : 0;
    // Any other result leaves both lamps as they were.
    if (area >= 0 && area <= 2) {
        Warnings[kPlayAreaLamp] = area == 1 ? 1 : 0;
        Warnings[kInnerAreaLamp] = area == 2 ? 1 : 0;
    }
    Warnings[kLowLifeLamp] = LifeRatio < kLowLife ? 1 : 0;
    CheckTarget();
    UpdateMissileLamp();
    UpdateWatchedLamp();
    UpdateWeapons();
    AdvanceScan();
}

// Upright on any slope, turned by the heading, at the position; the channels advance.
void CPowerLoader::PlaceModel() {
    if (!Model) {
        return;
    }
    Model->ResetTransform();
    Model->RotateY(Yaw);
    const CVector3 up(0.0f, 1.0f, 0.0f);
    Model->SetUp(&up);
    Model->Move(Position.x, Position.y, Position.z);
    Model->UpdateAnimation();
    TakeModelAxes();
}

void CPowerLoader::UpdateWeapons() {
    for (CWeapon* weapon : Weapons) {
        if (weapon) weapon->Update();
    }
}

// ---- Small operations

void CPowerLoader::DrawCarried() {
    for (CWeapon* weapon : Weapons) {
        if (weapon) weapon->Draw();
    }
}

bool CPowerLoader::SetControl(const ControlBlock* control) {
    PrevControl = Control;
    // A null block stands for default controls. PrevControl keeps the block of the call before, so
    // two calls in one frame lose the older one.
    Control = control ? WithFiniteAxes(*control) : ControlBlock{};
    return true;
}

bool CPowerLoader::SetTarget(CUnit* unit) {
    PrevTarget = Target;
    Target = unit;
    return true;
}

// ---- Damage and crew

bool CPowerLoader::Damage(int32_t amount, const CVector3* point, CBullet* source) {
    // A unit already destroyed takes no further hits, so its kill is not booked twice.
    if (Durability <= 0) {
        return true;
    }
    // Stays the side armour when there is no hit point or model, or when the hit is straight above
    // or below the centre.
    int side = kArmourSide;
    if (point && Model) {
        CVector3 centre;
        Model->GetCenter(&centre);
        CVector3 d = *point - centre;
        d.y = 0.0f;
        if (d.x != 0.0f || d.z != 0.0f) {
            d.Normalize();
        }
        const CMatrix* world = Model->GetWorldMatrix();
        // The cosine between the model's front axis and the flattened hit direction. Beyond 0.707
        // either way the hit lies within 45 degrees of front or rear.
        const float c = world->Get(3, 1) * d.x + world->Get(3, 2) * d.y + world->Get(3, 3) * d.z;
        side = c > kDiagonal ? kArmourFront : c < -kDiagonal ? kArmourRear : kArmourSide;
    }
    // Any armour the list gives: 100 - armour is taken in 64 bits, where it cannot overflow.
    const float factor = float(100 - int64_t(Spec.Armour[side])) * 0.005f + 0.5f;
    // The durability left is truncated after the scaled hit; the base hit then takes the
    // difference and books the kill and the attacker's mark.
    const int32_t left = TruncateToInt(float(Durability) - float(amount) * factor);
    // Armour 0 lets the whole hit through and 100 half of it. With durability 100, a hit of 25 and
    // armour 50 the factor is 0.75, 81.25 is left, truncated to 81, and 19 is passed on.
    ApplyDamage(int32_t(std::clamp<int64_t>(int64_t(Durability) - left, INT32_MIN, INT32_MAX)), source, false);
    Warnings[kLowLifeLamp] = LifeRatio < kLowLife ? 1 : 0;
    return true;
}

bool CPowerLoader::ApplyCrewSkill(const float factors[kCrewSkills]) {
    // The speeds restart from Spec, but durability and sensor ranges below are multiplied in
    // place, so a second run would scale those again.
    WalkSpeed = Spec.ForwardSpeed * factors[kCrewMove];
    BackSpeed = Spec.ReverseSpeed * factors[kCrewMove];
    float load = 0.0f;
    for (int slot = 0; slot < kCarriedSlots; ++slot) {
        if (Weapons[slot]) load += Weapons[slot]->GetData().Weight;
    }
    // The penalty grows evenly to 30 percent: a load of 5000 gives 0.85 of the speed, and 10000 or
    // more gives 0.7.
    load = std::min(load, kFullLoad);
    const float g = 1.0f - load * kFullLoadPenalty / kFullLoad;
    WalkSpeed *= g;
    BackSpeed *= g;
    CWeapon* rightHand = Weapons[1];
    if (rightHand && rightHand->GetType() == kWeaponSniperRifle) {
        // The sniper's skill changes what the rifle's rounds deal, not only the figure.
        rightHand->SetAttackPower(TruncateToInt(float(rightHand->GetData().AttackPower) * factors[kCrewSniping]));
    }
    Spec.MaxDurability = TruncateToInt(float(Spec.MaxDurability) * factors[kCrewDefence]);
    // Refilled to the scaled maximum, which discards any damage taken before.
    Durability = Spec.MaxDurability;
    Spec.RadarRange *= factors[kCrewSearch];
    Spec.SensorRange *= factors[kCrewSearch];
    return true;
}

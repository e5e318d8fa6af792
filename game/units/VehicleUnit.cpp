/*
 * Steps of a battle frame that vehicle classes combine, plus the ownership of their model and
 * destruction effect. A stored control block drives a frame: OpenFrame either hands a destroyed
 * unit to its wreck animation or turns radar and body, after which a derived class can pick and
 * fire a body weapon, fall to the ground and place the model. Position and Yaw are the unit's own
 * state, and PlaceModel copies them onto the model, so movement has to come before it. Sounds and
 * animations run on numbered channels whose current state the unit remembers, so that they are
 * started once and not anew in each frame.
 */
#include "game/units/VehicleUnit.h"

#include "engine/core/MathTable.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "game/battle/BattleMap.h"
#include "game/shell/SoundEffect.h"
#include "game/units/UnitNumbers.h"
#include "game/weapons/Effect.h"
#include "game/weapons/Weapon.h"

namespace {

constexpr int32_t kFirstBodySlot = 6;
constexpr int32_t kLastBodySlot = 10;
constexpr float kLowLifeRatio = 0.3f;
constexpr int kPlayAreaLamp = 0;
constexpr int kPlayAreaEdgeLamp = 1;
constexpr int kDamageLamp = 4;

}  // namespace

// Gives back one reference each for the model and the destruction effect. Sounds are not released
// here: a slot filled by KeepSound needs its own ReleaseSound.
CVehicleUnit::~CVehicleUnit() {
    if (Model) {
        Model->Release();
    }
    if (KillEffect) {
        KillEffect->Release();
    }
}

bool CVehicleUnit::SetControl(const ControlBlock* control) {
    if (!control) {
        return false;
    }
    Control = WithFiniteAxes(*control);
    return true;
}

bool CVehicleUnit::Damage(int32_t amount, const CVector3*, CBullet* source) {
    return ApplyDamage(amount, source, false);
}

bool CVehicleUnit::SetWeapon(int32_t slot, CWeapon* weapon) {
    if (!ValidSlot(slot)) {
        return false;
    }
    // Null empties the slot. The mount frame is read from WeaponFrames at this moment, so that
    // table has to be filled before weapons are mounted.
    Weapons[slot] = weapon;
    if (weapon) {
        weapon->SetMountFrame(WeaponFrames[slot]);
        weapon->SetOwner(this);
    }
    return true;
}

int32_t CVehicleUnit::NextWeapon() {
    // Any selection below the body slots, -1 included, starts the search at slot 6. With weapons
    // in 6 and 9, a selection of -1 gives 6, 8 gives 9, and 9 gives -1 because the search stops
    // after slot 10.
    int32_t slot = SelectedWeapon < kFirstBodySlot ? kFirstBodySlot - 1 : SelectedWeapon;
    for (int tries = 0; tries < 6; ++tries) {
        ++slot;
        if (slot > kLastBodySlot) {
            return -1;
        }
        if (Weapons[slot]) {
            return slot;
        }
    }
    return -1;
}

bool CVehicleUnit::SetTarget(CUnit* unit) {
    PrevTarget = Target;
    Target = unit;
    return true;
}

// No handle is used at this level, so the reference taken over is dropped at once. An override
// that keeps the sound must not also pass it on to this method.
void CVehicleUnit::AttachSound(int, CSoundEffect* sound) {
    if (sound) {
        sound->Release();
    }
}

void CVehicleUnit::KeepSound(CSoundEffect*& slot, CSoundEffect* sound) {
    ReleaseSound(slot);
    slot = sound;
}

void CVehicleUnit::ReleaseSound(CSoundEffect*& slot) {
    if (slot) {
        slot->Release();
        slot = nullptr;
    }
}

void CVehicleUnit::PlayOnce(CSoundEffect* sound) const { StartAtModel(sound); }

// Starts at the model's position, while FollowSound moves the channel to Position; the two agree
// only once PlaceModel has run.
int32_t CVehicleUnit::StartAtModel(CSoundEffect* sound) const {
    if (!sound || !Model) {
        return kNoChannel;
    }
    return sound->Play3D(-1, *Model->GetPosition());
}

void CVehicleUnit::StopSound(CSoundEffect* sound, int32_t& channel) {
    if (sound && channel >= 0) {
        sound->Stop(channel);
    }
    channel = kNoChannel;
}

void CVehicleUnit::FollowSound(CSoundEffect* sound, int32_t channel) const {
    if (sound && channel >= 0) {
        sound->SetPositionVelocity(channel, Position, CVector3());
    }
}

void CVehicleUnit::ToggleRadar() {
    // The flip happens on every call with the switch set: held for two frames, it turns the radar
    // on and off again.
    if (Control.RadarToggle) {
        RadarOn = Spec.RadarRange > 0.0f ? uint8_t(RadarOn ^ 1) : uint8_t(0);
    }
}

void CVehicleUnit::TurnBody() {
    // Truncation drops the fraction toward zero: speed 100 with Turn -0.255 gives -25, and with
    // Turn 0.005 no turn at all.
    YawDelta = TruncateToInt(double(float(Spec.BodyTurnSpeed) * Control.Turn));
    Yaw = TurnedHeading(Yaw, YawDelta);
}

void CVehicleUnit::SelectBodyWeapon() {
    // The selection lasts only while its select byte is set; with none set it falls back to -1 and
    // the weapons are stowed. The lowest slot wins: 7 and 9 together choose 7.
    int32_t candidate = -1;
    for (int32_t slot = kFirstBodySlot; slot <= kLastBodySlot; ++slot) {
        if (Control.WeaponSelect[slot]) {
            candidate = slot;
            break;
        }
    }
    const int32_t before = SelectedWeapon;
    SelectedWeapon = candidate;
    if (candidate == before) {
        return;
    }
    for (int32_t slot = 0; slot < kWeaponSlots; ++slot) {
        if (Weapons[slot]) {
            Weapons[slot]->SetReady(slot == candidate ? kWeaponRaised : kWeaponStowed);
        }
    }
}

void CVehicleUnit::FireSelectedWeapon() {
    if (SelectedWeapon < kFirstBodySlot || SelectedWeapon > kLastBodySlot || !Weapons[SelectedWeapon]) {
        return;
    }
    if (Control.Fire) {
        Weapons[SelectedWeapon]->PullTrigger();
    } else {
        Weapons[SelectedWeapon]->ReleaseTrigger();
    }
}

void CVehicleUnit::ReleaseAllTriggers() {
    for (CWeapon* weapon : Weapons) {
        if (weapon) {
            weapon->ReleaseTrigger();
        }
    }
}

void CVehicleUnit::UpdateWeapons() {
    for (CWeapon* weapon : Weapons) {
        if (weapon) {
            weapon->Update();
        }
    }
}

void CVehicleUnit::DrawCarried() {
    for (CWeapon* weapon : Weapons) {
        if (weapon) {
            weapon->Draw();
        }
    }
}

void CVehicleUnit::RestPose(int32_t* channelStates, int count, int32_t start, int32_t end) {
    for (int c = 0; c < count; ++c) {
        if (channelStates[c] != 0) {
            if (Model) {
                Model->PlayAnimation(c + 1, float(start), float(end), 1.0f, false);
            }
            // Cleared even without a model, so the rest pose is requested once and not restarted
            // on each call.
            channelStates[c] = 0;
        }
    }
}

void CVehicleUnit::TurnTurretAngle() {
    if (Control.Strafe > 0.0f) {
        TurretAngle += kTurretStep;
        // One turn is taken off past the end: 6.27 + 0.02 = 6.29 becomes about 0.007. Negative
        // angles stay negative down to -2pi.
        if (TurretAngle > kTwoPi) {
            TurretAngle -= kTwoPi;
        }
    } else if (Control.Strafe < 0.0f) {
        TurretAngle -= kTurretStep;
        if (TurretAngle < -kTwoPi) {
            TurretAngle += kTwoPi;
        }
    }
}

// Starts from the frame's initial matrix, so the angle is absolute: calling again with the same
// angle leaves the frame where it is.
void CVehicleUnit::TurnFrameY(CFrame* frame, float radians) {
    if (frame) {
        CMatrix turn;
        turn.RotationY(RadianToAngle(radians));
        frame->SetLocalMatrix(frame->GetInitialMatrix() * turn);
    }
}

void CVehicleUnit::TurnFrameX(CFrame* frame, float radians) {
    if (frame) {
        CMatrix turn;
        turn.RotationX(RadianToAngle(radians));
        frame->SetLocalMatrix(frame->GetInitialMatrix() * turn);
    }
}

void CVehicleUnit::FallToGround() {
    // Gravity is applied to a standing unit too, and that keeps it standing: at ground height 10
    // with gravity 0.5 it sinks to 9.5, is set back to 10 and counts as on the ground. The test is
    // strict, so a unit exactly at ground height counts as in the air.
    VerticalSpeed -= Spec.Gravity;
    Position.y += VerticalSpeed;
    if (!Map) {
        OnGround = 0;
        return;
    }
    const float ground = Map->GetGroundHeight(Position.x, Position.z, &GroundNormal);
    if (Position.y < ground) {
        Position.y = ground;
        VerticalSpeed = 0.0f;
        OnGround = 1;
    } else {
        OnGround = 0;
    }
}

void CVehicleUnit::PlaceModel(const CVector3& up, int32_t tilt, bool setUp) {
    if (!Model) {
        return;
    }
    // The reset comes first so that turns and moves do not add to those of the last frame; the
    // axes are taken last, when the pose is final.
    Model->ResetTransform();
    Model->RotateY(Yaw);
    if (setUp) {
        Model->SetUp(&up);
    }
    if (tilt != 0) {
        Model->RotateX(tilt);
    }
    Model->Move(Position.x, Position.y, Position.z);
    Model->UpdateAnimation();
    TakeModelAxes();
}

void CVehicleUnit::CheckPlayArea(bool keepOther) {
    // No map counts as area 0. With keepOther, an area of 1 after an earlier 2 leaves both lamps
    // lit, and only area 0 puts them out.
    const int32_t area = Map ? Map->CheckArea(&Position) : 0;
    if (area == 0 || !keepOther) {
        Warnings[kPlayAreaLamp] = area == 1 ? 1 : 0;
        Warnings[kPlayAreaEdgeLamp] = area == 2 ? 1 : 0;
    } else {
        Warnings[area == 1 ? kPlayAreaLamp : kPlayAreaEdgeLamp] = 1;
    }
}

void CVehicleUnit::UpdateDamageLamp() { Warnings[kDamageLamp] = LifeRatio < kLowLifeRatio ? 1 : 0; }

void CVehicleUnit::DropUnknownTarget() {
    const UnitContact* entry = Target ? ContactOf(Target) : nullptr;
    if (entry && !entry->KnownToSquad) {
        Target = nullptr;
    }
}

bool CVehicleUnit::OpenFrame(bool& live) {
    // Durability is tested before Alive because PlayWreck clears Alive: the other way round, a
    // wreck would stop after its first frame. When live is true the return value still decides,
    // since a unit with durability left but Alive cleared ends its frame here.
    live = Durability > 0;
    if (!live) {
        return WreckFrame();
    }
    if (!Alive) {
        return false;
    }
    ToggleRadar();
    TurnBody();
    return true;
}

// channels must hold at least one entry, and the pose value must differ from the states used in
// life, since channels[0] equal to it means that the wreck has already started.
bool CVehicleUnit::PlayWreck(std::span<int32_t> channels, const WreckAnimation& animation) {
    Alive = 0;
    State = animation.state;
    ReleaseAllTriggers();
    if (KillEffect && KillEffect->IsActive()) {
        KillEffect->Update();
    }
    if (channels[0] != animation.pose) {
        if (Model) {
            Model->PlayAnimation(1, animation.start, animation.end, animation.speed, false);
        }
        // Marked before StartWreck, so the kill sound and effect come once. Without a model the
        // first frame still returns true and the next one false.
        channels[0] = animation.pose;
        StartWreck();
    } else if (!Model || !Model->IsAnimationPlaying(1)) {
        UpdateWeapons();
        return false;
    }
    for (size_t c = 1; c < channels.size(); ++c) {
        if (channels[c] != animation.pose) {
            if (Model) {
                Model->PlayAnimation(int32_t(c) + 1, animation.start, animation.end, animation.speed, false);
            }
            channels[c] = animation.pose;
        }
    }
    return true;
}

CMatrix* CVehicleUnit::AimMatrixOf(CFrame* frame) {
    if (frame) {
        // The frame's world matrix is rebuilt by the model; readers only look at it.
        return const_cast<CMatrix*>(&frame->GetWorldMatrix());
    }
    return Model ? Model->GetWorldMatrix() : nullptr;
}

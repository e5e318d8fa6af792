// The power loader's two animation machines (upper body and legs), the readiness of the
// raised weapon, the turning of the upper-body and leg frames, and the footsteps.
#include <algorithm>

#include "engine/core/MathTable.h"
#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "game/battle/SquadMember.h"
#include "game/battle/UnitController.h"
#include "game/shell/SoundEffect.h"
#include "game/units/PowerLoader.h"
#include "game/units/UnitNumbers.h"
#include "game/weapons/Effect.h"
#include "game/weapons/Weapon.h"

namespace {

// State codes shared by both groups.
enum AnimState : int32_t {
    kStanding = 0,
    kWalking = 1,
    kWalkingBack = 2,
    kLeftHand = 3,
    kRightHand = 4,
    kLeftShoulder = 7,
    kRightShoulder = 8,
    kTwoHanded = 9,
    kDashing = 13,
    kDestroyed = 15,
};

// Animation ranges.
enum AnimRange : int32_t {
    // Indices into AnimStart and AnimEnd. Ranges 3 to 7 are the dashes, reached only through the
    // two dash tables.
    kRangeStand = 0,
    kRangeWalk = 1,
    kRangeWalkBack = 2,
    kRangeLeftHand = 8,
    kRangeRightHand = 9,
    kRangeLeftShoulder = 10,
    kRangeRightShoulder = 11,
    kRangeTwoHanded = 12,
    kRangeDestroyed = 14,
};

// The first channel of each group is its clock: Enter waits on it for the end of the lead-in, and
// the end of a dash or death is read from it.
constexpr int32_t kUpperChannels[] = {3, 4, 5, 6};
constexpr int32_t kLegChannels[] = {1, 2, 7};
// A skipped shoulder channel must not be the first of its group, or Enter would time the lead-in
// by a channel it never started.
constexpr int32_t kLeftShoulderChannel = 5;
constexpr int32_t kRightShoulderChannel = 6;
constexpr int32_t kUpperChannel = 3;
constexpr int32_t kLegChannel = 1;
// Indexed by MoveDirection. For the sideways directions the legs know only right (7) and left (6),
// while the upper body also tells the diagonals apart: 4 for those ahead, 5 for those behind.
constexpr int32_t kUpperDashRanges[9] = {3, 4, 4, 7, 5, 5, 5, 6, 4};
constexpr int32_t kLegDashRanges[9] = {3, 4, 7, 7, 7, 5, 6, 6, 6};
constexpr int32_t kLeanBack = 500;
constexpr int32_t kLeanForward = -2200;
constexpr float kDashLead = 1.0f;
constexpr float kDashLeadSpeed = 2.0f;

// Standing (0) also gives false, so callers test for it first; what is then left is walking
// backward.
bool IsForwardOrSide(int32_t direction) {
    return direction == 1 || direction == 2 || direction == 3 || direction == 7 || direction == 8;
}

bool IsShoulderLauncher(int32_t type) { return type == kWeaponShoulderMissile || type == kWeaponShoulderRocket; }

int32_t DirectionIndex(int32_t direction) { return std::clamp(direction, 0, 8); }

}  // namespace

// Holds references to the state and lead-in members, so Enter changes the loader itself. It is
// built for each call and not kept.
struct CPowerLoader::AnimGroup {
    const int32_t* channels;
    int count;
    int32_t& state;
    uint8_t& leadIn;
};

float CPowerLoader::ChannelFrame(int32_t channel) const { return Model ? Model->GetAnimationTime(channel) : 0.0f; }

// Without a model nothing plays, so lead-ins count as finished at the next call and the state
// machines still move on.
bool CPowerLoader::ChannelPlaying(int32_t channel) const { return Model && Model->IsAnimationPlaying(channel); }

int32_t CPowerLoader::PlaySound(int32_t handle) {
    // The handle is not checked and must lie within 0 to 11. The result is the channel played on,
    // or -1 for an empty slot.
    CSoundEffect* sound = Sounds[handle];
    if (!sound) {
        return -1;
    }
    return sound->Play3D(-1, Model ? *Model->GetPosition() : Position);
}

// A new state starts with a lead-in to its range's first frame; when the lead-in has run
// out the range plays. True in the frame the range starts (the state's start action).
bool CPowerLoader::Enter(const AnimGroup& group, const AnimShow& show) {
    const float start = float(AnimStart[show.range]);
    // Only the state is compared, not the range, so another range under the same state would not
    // restart the group.
    if (group.state != show.state) {
        for (int i = 0; i < group.count; ++i) {
            if (Model && group.channels[i] != show.skipChannel)
                Model->PlayTransition(group.channels[i], show.lead, start, show.leadSpeed);
        }
        // Set even without a model. The range can start at the next call at the earliest, since
        // this one only begins the lead-in.
        group.state = show.state;
        group.leadIn = 1;
        return false;
    }
    // False both while the lead-in runs and after the range has started.
    if (!group.leadIn || ChannelPlaying(group.channels[0])) {
        return false;
    }
    const float end = float(AnimEnd[show.range]);
    for (int i = 0; i < group.count; ++i) {
        if (Model && group.channels[i] != show.skipChannel)
            Model->PlayAnimation(group.channels[i], start, end, show.playSpeed, show.loop);
    }
    // Clearing the flag makes the true result come once per entry into a state, so sounds and
    // effects tied to it do not repeat each frame.
    group.leadIn = 0;
    return true;
}

void CPowerLoader::Animate() {
    // The order matters: the upper body may set Zoomed and CannonReady, and the legs then clear
    // them if the unit moves. TurnFrames reads the LowerState and the end of the dash that
    // AnimateLegs has just settled.
    AnimateUpperBody();
    AnimateLegs();
    TurnFrames();
    PlayFootsteps();
}

void CPowerLoader::AnimateUpperBody() {
    const AnimGroup upper{kUpperChannels, 4, UpperState, UpperLeadIn};
    auto raise = [&](const AnimShow& show, int32_t slot) {
        // The sound plays once, when the raise range starts, but the readiness is refreshed every
        // frame.
        if (Enter(upper, show)) PlaySound(kSoundWeaponRaised);
        ShowReadiness(slot, show.range, show.state == kTwoHanded);
    };
    const int32_t rightType = WeaponTypeAt(1);
    // A selected weapon takes precedence over walking and dashing, so the arms stay raised while
    // the legs move.
    switch (SelectedWeapon) {
        case 0: return raise({kLeftHand, kRangeLeftHand, 1.0f, false}, 0);
        case 1:
            if (rightType == kWeaponSniperRifle || rightType == kWeaponHandCannon)
                return raise({kTwoHanded, kRangeTwoHanded, 1.0f, false}, 1);
            return raise({kRightHand, kRangeRightHand, 1.0f, false}, 1);
        case 2: {
            AnimShow show{kLeftShoulder, kRangeLeftShoulder, 1.0f, false};
            // A launcher's shoulder channel is left out of the raise and keeps what it is playing.
            if (IsShoulderLauncher(WeaponTypeAt(2))) show.skipChannel = kLeftShoulderChannel;
            return raise(show, 2);
        }
        case 3: {
            AnimShow show{kRightShoulder, kRangeRightShoulder, 1.0f, false};
            if (IsShoulderLauncher(WeaponTypeAt(3))) show.skipChannel = kRightShoulderChannel;
            return raise(show, 3);
        }
        default: break;
    }
    if (State == kDashState) {
        Enter(upper, {kDashing, kUpperDashRanges[DirectionIndex(MoveDirection)], 2.0f, false, kDashLead, kDashLeadSpeed});
    } else if (MoveDirection == 0) {
        Enter(upper, {kStanding, kRangeStand, 1.0f, false});
    } else if (IsForwardOrSide(MoveDirection)) {
        Enter(upper, {kWalking, kRangeWalk, 1.0f, true});
    } else {
        Enter(upper, {kWalkingBack, kRangeWalkBack, 1.0f, true});
    }
}

// The selected weapon is usable once the upper body sits on the last frame of its raise.
void CPowerLoader::ShowReadiness(int32_t slot, int32_t range, bool twoHanded) {
    CWeapon* weapon = Weapons[slot];
    if (!weapon) {
        return;
    }
    // The exact comparison also fails during the lead-in and while the range is running, so a
    // weapon drops back to raising whenever its pose is left.
    if (ChannelFrame(kUpperChannel) != float(AnimEnd[range])) {
        weapon->SetReady(kWeaponRaising);
        return;
    }
    weapon->SetReady(kWeaponRaised);
    if (twoHanded && weapon->GetType() == kWeaponSniperRifle) Zoomed = 1;
    if (twoHanded && weapon->GetType() == kWeaponHandCannon) CannonReady = 1;
}

void CPowerLoader::AnimateLegs() {
    const AnimGroup legs{kLegChannels, 3, LowerState, LowerLeadIn};
    // Read before Enter changes it. In the first dash frame the legs' channel has not yet played
    // the dash range, so the end test must wait a frame.
    const bool wasDashing = LowerState == kDashing;
    const int32_t dashRange = kLegDashRanges[DirectionIndex(MoveDirection)];
    if (State == kDashState) {
        // Zoom and cannon readiness hold only while standing; every moving branch clears them
        // after the upper body has had its turn.
        Zoomed = CannonReady = 0;
        if (Enter(legs, {kDashing, dashRange, 1.5f, false, kDashLead, kDashLeadSpeed})) PlaySound(kSoundDash);
    } else if (MoveDirection == 0) {
        // A standing unit's legs take the pose of the raised weapon. Slot 1 uses the right-hand
        // range even when the upper body is in the two-handed one.
        switch (SelectedWeapon) {
            case 0: Enter(legs, {kLeftHand, kRangeLeftHand, 1.5f, false}); break;
            case 1:
                if (Enter(legs, {kRightHand, kRangeRightHand, 1.5f, false})) {
                    if (WeaponTypeAt(1) == kWeaponSniperRifle) Zoomed = 1;
                    if (WeaponTypeAt(1) == kWeaponHandCannon) CannonReady = 1;
                }
                break;
            case 2: Enter(legs, {kLeftShoulder, kRangeLeftShoulder, 1.0f, false}); break;
            case 3: Enter(legs, {kRightShoulder, kRangeRightShoulder, 1.0f, false}); break;
            default: Enter(legs, {kStanding, kRangeStand, 1.5f, false}); break;
        }
    } else if (IsForwardOrSide(MoveDirection)) {
        Zoomed = CannonReady = 0;
        Enter(legs, {kWalking, kRangeWalk, 1.5f, true});
    } else {
        Zoomed = CannonReady = 0;
        Enter(legs, {kWalkingBack, kRangeWalkBack, 1.0f, true});
    }
    if (!wasDashing || LowerState != kDashing) {
        return;
    }
    // The dash ends when the legs' dash range has run out: on its end frame, or once the legs'
    // channel no longer plays (a machine without a model, or a model without that channel,
    // has no frame that could reach the end).
    const float frame = ChannelFrame(kLegChannel);
    const float end = float(AnimEnd[dashRange]);
    if ((MoveDirection == 0 ? frame >= end : frame == end) || !ChannelPlaying(kLegChannel)) {
        // Back to walking: the next Walk sets a fresh direction from the controls. Without a model
        // this happens in the second dash frame, after at most 0.8 of sideways travel.
        MoveDirection = 0;
        State = 0;
    }
}

bool CPowerLoader::AnimateDeath() {
    // The lead-in flag is needed too: between the end of the lead-in and the start of the range
    // the channel is also silent, and death would seem finished before it was shown.
    if (UpperState == kDestroyed && !UpperLeadIn && !ChannelPlaying(kUpperChannel)) {
        return true;
    }
    Enter({kUpperChannels, 4, UpperState, UpperLeadIn}, {kDestroyed, kRangeDestroyed, 1.0f, false});
    // The start of the legs' range triggers the sound and the kill effect once; Update then
    // advances the effect while it is active.
    if (Enter({kLegChannels, 3, LowerState, LowerLeadIn}, {kDestroyed, kRangeDestroyed, 1.0f, false})) {
        PlaySound(kSoundDestroyed);
        if (KillEffect && Model) KillEffect->StartAttached(Model->GetFirstFrame());
    }
    return false;
}

// The upper body leans with the walk and follows the aim and its twist; the legs turn toward
// the direction of travel.
void CPowerLoader::TurnFrames() {
    int32_t lean = 0;
    if (State != kDashState && LowerState == kWalkingBack) {
        lean = kLeanBack;
    } else if (State != kDashState && LowerState == kWalking) {
        // Purely sideways steps are upright, and the dash has no lean at all.
        lean = MoveDirection == 3 || MoveDirection == 7 ? 0 : kLeanForward;
    }
    if (UpperBodyFrame) {
        CMatrix pitch;
        // The lean is in the same angle units as the converted pitch, so the two simply add.
        pitch.RotationX(RadianToAngle(AimPitch) + lean);
        CMatrix twist;
        twist.RotationY(RadianToAngle(UpperTwist));
        // Built from the initial matrix every frame, so the angles are absolute and do not pile
        // up.
        UpperBodyFrame->SetLocalMatrix(UpperBodyFrame->GetInitialMatrix() * (pitch * twist));
    }
    if (LegFrame) {
        CMatrix turn;
        turn.RotationY(RadianToAngle(LowerTwist));
        const CMatrix& old = LegFrame->GetLocalMatrix();
        // Row 4 is the frame's offset from its parent. Only the rotation is replaced; without this
        // copy the legs would jump to the parent's origin.
        for (int column = 1; column <= 3; ++column) turn.Set(4, column, old.Get(4, column));
        LegFrame->SetLocalMatrix(turn);
    }
}

void CPowerLoader::PlayFootsteps() {
    // Held in 64 bits so that adding 30 or 36 to a range start near the 32-bit limit cannot
    // overflow.
    const int64_t f = TruncateToInt(ChannelFrame(kLegChannel));
    const CUnitController* controller = Member ? Member->GetController() : nullptr;
    // Units under another kind of controller step at half volume; with no member or controller the
    // volume stays full.
    const float scale = controller && controller->GetKind() != kControllerPlayer ? 0.5f : 1.0f;
    auto step = [&](int32_t handle) {
        const int32_t channel = PlaySound(handle);
        if (Sounds[handle]) Sounds[handle]->SetVolumeScale(channel, scale);
    };
    const int64_t walk = AnimStart[kRangeWalk];
    const int64_t back = AnimStart[kRangeWalkBack];
    if (f == walk + 1 || f == walk + 30) step(kSoundLegDrive);
    if (f == back + 1 || f == back + 36) step(kSoundLegDrive);
    // StepFrames holds the same four frames as the tests above, so soil and leg drive sound
    // together: with the walk range at 100, at 101 and 130.
    if (std::find(std::begin(StepFrames), std::end(StepFrames), f) != std::end(StepFrames)) step(kSoundStepSoil);
}

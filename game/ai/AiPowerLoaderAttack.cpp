// The power loader's attack steps, one per frame while attacking: the normal attack (weapon by
// preference or range class, distance kept, strafing) and sniping (sniper weapons first, no
// movement, a narrower firing window).
#include <iterator>

#include "game/ai/AiContacts.h"
#include "game/ai/AiPowerLoader.h"
#include "game/battle/BattleWorld.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"

namespace {

constexpr float kFineTurn = 0.01f;
// Sideways offsets up to this size count as straight ahead, which keeps the body from twitching
// left and right around zero.
constexpr float kAheadBand = 0.001f;
constexpr float kAttackFullTurn = 0.03f;
// Tighter than the normal attack: at an offset of 0.02 sniping still turns at full rate, while the
// normal attack has already slowed to kFineTurn.
constexpr float kSnipeFullTurn = 0.01f;
// Wider than kAttackFullTurn, so at an offset of 0.05 the unit fires while still turning at full
// rate.
constexpr float kAttackWindow = 0.1f;
constexpr float kSnipeWindow = 0.02f;
constexpr float kAimDrop = 6.0f;  // aims below the target's centre
constexpr float kPitchBand = 0.0001f;
constexpr float kPitchRate = 0.1f;
// Slack on both sides of the kept distance, so the unit does not rock back and forth around it.
constexpr float kDistanceBand = 10.0f;
// Indexed by AiWeaponClass. Entry 0 is filler that AttackStep never reads, and kClassSniping has
// no entry, so the class must be checked against 1 to 3 before indexing.
constexpr float kKeptDistance[] = {0.0f, 50.0f, 150.0f, 280.0f};  // by weapon class

// Grenade elevation bias: below 20, then per 10 units up to 220 and above.
constexpr float kGrenadeBiasStart = 20.0f;
constexpr float kGrenadeBiasStep = 10.0f;
// The 22 entries fit the start and step above: the last applies from 220 on. Adding or removing
// one moves that upper end by 10.
constexpr float kGrenadeBias[] = {-0.15f, -0.05f, 0.01f,  0.02f,  0.03f,  0.05f,  0.065f, 0.08f,
                                  0.09f,  0.1f,   0.12f,  0.138f, 0.15f,  0.158f, 0.162f, 0.2f,
                                  0.21f,  0.218f, 0.222f, 0.226f, 0.23f,  0.235f};

// When the attack steps pull the trigger of a weapon type that is chosen, ready and on target.
enum class FireRule {
    Never,
    WhileClear,      // guns fire on, while the line of fire is clear
    WhenIdle,        // once the last shot is done
    MissileWhenIdle, // as WhenIdle; a sniper only when the missiles fly at the target
};

// Types not listed, such as kWeaponHandGrenade, get Never: they can still be chosen and selected,
// but FireInWindow does not pull their trigger.
FireRule FireRuleOf(int32_t type) {
    switch (type) {
        case kWeaponAssaultRifle: case kWeaponSubMachineGun: case kWeaponShoulderMachineGun:
            return FireRule::WhileClear;
        case kWeaponGrenadeLauncher: case kWeaponSniperRifle: case kWeaponHandCannon: case kWeaponShoulderCannon:
        case kWeaponShoulderRocket: case kWeaponShoulderGrenade:
            return FireRule::WhenIdle;
        case kWeaponShoulderMissile:
            return FireRule::MissileWhenIdle;
        default:
            return FireRule::Never;
    }
}

bool IsGrenadeLauncher(const CWeapon* weapon) {
    // Accepts null, because the attack steps may pass an empty slot.
    return weapon && (weapon->GetType() == kWeaponGrenadeLauncher || weapon->GetType() == kWeaponShoulderGrenade);
}

}  // namespace

int32_t CAiPowerLoader::WeaponClass(int32_t type) {
    switch (type) {
        case kWeaponSubMachineGun: case kWeaponGrenadeLauncher: case kWeaponShoulderGrenade: case kWeaponHandGrenade:
            return kClassClose;
        case kWeaponAssaultRifle: case kWeaponShoulderCannon: case kWeaponShoulderMachineGun: case kWeaponTankCannon:
        case kWeaponHowitzer: case kWeaponBodyMachineGun: case kWeaponAutoCannon:
            return kClassMiddle;
        case kWeaponShoulderMissile: case kWeaponShoulderRocket: case kWeaponBodyCannon: case kWeaponBodyMissile:
        case kWeaponBodyRocket: case kWeaponBallisticMissile:
            return kClassLong;
        case kWeaponSniperRifle: case kWeaponHandCannon:
            return kClassSniping;
        default:
            return kClassNone;
    }
}

float CAiPowerLoader::GrenadeBias(float distance) {
    size_t index = 0;
    float bound = kGrenadeBiasStart;
    // The size test comes first and holds the index on the last entry for far targets. A distance
    // of 45 passes the bounds 20, 30 and 40 and stops at 50, giving index 3 and a bias of 0.02.
    while (index + 1 < std::size(kGrenadeBias) && distance >= bound) {
        ++index;
        bound += kGrenadeBiasStep;
    }
    return kGrenadeBias[index];
}

// ---- Shared parts

bool CAiPowerLoader::CheckTarget() {
    // A target still marked alive but with durability below 1 counts as gone too. The attack is
    // ended in this function, so callers just return.
    if (TargetUnit && TargetUnit->IsAlive() && TargetUnit->GetDurability() >= 1) {
        return true;
    }
    EndState(kAiAttack);
    return false;
}

const UnitContact* CAiPowerLoader::BeginAttack(bool approachWhenBlocked) {
    // CheckTarget must come before the code below, which uses TargetUnit without a null test.
    if (!Unit || !CheckTarget()) {
        return nullptr;
    }
    // Aircraft skip the line test, so a blocked line neither stops the attack on them nor starts
    // an approach.
    if (!IsAircraftType(TargetUnit->GetType()) && IsLineBlocked(TargetUnit)) {
        if (approachWhenBlocked) {
            // Whichever of order or task is not marked as the attack stays untouched: an attack
            // run as a task under a formation order becomes an approach task, and the formation
            // order remains. CheckApproach turns it back once the line is clear.
            if (OrderState == kAiAttack) {
                OrderState = kAiApproach;
            } else {
                TaskState = kAiApproach;
            }
            LendRouteToTask();
            SetSinglePointRoute(TargetUnit->GetPosition());
            SetRouteGoal();
            MovePhase = kPhaseTurn;
        }
        // Without an approach the attack state is kept, so a sniper waits in place and tests the
        // line again on its next step.
        return nullptr;
    }
    const UnitContact* entry = TargetContact();
    if (!entry) {
        EndState(kAiAttack);  // no contact entry: as good as lost
    }
    return entry;
}

bool CAiPowerLoader::IsUsable(const CWeapon* weapon, float distance) {
    // A null weapon is simply unusable, so empty slots need no test by the caller. A target
    // exactly at maximum range still counts as reachable.
    return weapon && weapon->GetAmmo() > 0 && weapon->GetData().Range >= distance;
}

bool CAiPowerLoader::FitsPreference(int32_t weaponClass) const {
    // With preference 0, classes 1 to 3 pass, so a sniper rifle (class 4) stays out of the normal
    // attack. Preference 2 admits middle weapons alone.
    return WeaponPreference == 0 ? weaponClass >= kClassClose && weaponClass <= kClassLong
                                 : weaponClass == WeaponPreference;
}

void CAiPowerLoader::AimPitch(float bias) {
    const CMatrix* aim = Unit->GetAimMatrix();
    if (!aim) {
        return;
    }
    const float* m = aim->GetData();
    const CVector3 from(m[12], m[13], m[14]);
    const CVector3 up(m[4], m[5], m[6]);
    const CVector3 centre = TargetUnit->GetCenter();
    CVector3 d(centre.x - from.x, centre.y - kAimDrop - from.y, centre.z - from.z);
    if (d.LengthSq() == 0.0f) {
        return;  // on the aiming point: nothing to pitch to
    }
    d.Normalize();
    // The projection on the aim's up axis is negative for a target below the line of aim, and a
    // positive Pitch lowers the aim. Level aim at a centre 60 away and equally high gives about -6
    // / 60.3, or -0.1, so the aim goes down. A positive bias shifts the balance point, leaving the
    // aim above the target.
    const float u = d.Dot(up) + bias;
    if (u < -kPitchBand) {
        Control.Pitch = kPitchRate;
    } else if (u > kPitchBand) {
        Control.Pitch = -kPitchRate;
    }
}

void CAiPowerLoader::FireWhenClear(CWeapon* weapon) {
    if (LineOfFireClear(*weapon)) {
        Control.Fire = 1;
    } else {
        ProbeAndSetAxis(kAxisSide, 1.0f);  // steps aside
    }
}

void CAiPowerLoader::TurnBody(float l, float f, float fullTurn, bool leftTurn) {
    if (l < -kAheadBand && leftTurn) {
        Control.Turn = l < -fullTurn ? -1.0f : -kFineTurn;
    } else if (l > kAheadBand) {
        // Reached with a target nearly straight behind, or behind on the left when leftTurn is
        // off. Sideways offset alone cannot tell the first from a target straight ahead.
        Control.Turn = l > fullTurn ? 1.0f : kFineTurn;
    } else if (f < 0.0f) {
        ProbeAndSetAxis(kAxisTurn, 1.0f);  // behind: turns round
    }
}

void CAiPowerLoader::FireInWindow(int32_t slot, float l, float f, float window, bool sniping) {
    CWeapon* weapon = Unit->GetWeapon(slot);
    // The forward test is needed because a target directly behind also has a sideways offset near
    // zero.
    if (!weapon || !(l > -window && l < window && f >= 0.0f) || weapon->GetReady() != kWeaponRaised) {
        return;  // nothing chosen, off target, or still being raised
    }
    switch (FireRuleOf(weapon->GetType())) {
        case FireRule::WhileClear:
            FireWhenClear(weapon);
            break;
        case FireRule::WhenIdle:
            if (!weapon->IsFiring()) {
                FireWhenClear(weapon);
            }
            break;
        case FireRule::MissileWhenIdle:
            // Outside sniping the aim mode does not matter, so missiles are fired once idle.
            if (!weapon->IsFiring() && (!sniping || weapon->GetAimMode() == kAimTarget)) {
                FireWhenClear(weapon);
            }
            break;
        case FireRule::Never:
            break;
    }
}

// ---- Normal attack

void CAiPowerLoader::AttackStep() {
    const UnitContact* entry = BeginAttack(true);
    if (!entry) {
        return;
    }
    const float distance = entry->Distance;
    const float l = entry->LocalDir.x;
    const float f = entry->LocalDir.z;

    int32_t chosen = -1;
    int32_t chosenClass = kClassNone;
    // Searches from the last slot down and stops at the first match, so of two suitable weapons
    // the one in the higher slot wins.
    for (int32_t slot = kWeaponSlots - 1; slot >= 0 && chosen < 0; --slot) {
        const CWeapon* weapon = Unit->GetWeapon(slot);
        if (!IsUsable(weapon, distance)) {
            continue;
        }
        const int32_t cls = WeaponClass(weapon->GetType());
        if (FitsPreference(cls)) {
            chosen = slot;
            chosenClass = cls;
        }
    }
    if (chosen >= 0) {
        Control.WeaponSelect[chosen] = 1;
    }
    // This weapon serves the grenade bias alone. With nothing chosen slot 0 decides the pitch,
    // while FireInWindow still receives -1.
    CWeapon* weapon = Unit->GetWeapon(chosen >= 0 ? chosen : 0);
    const float bias = IsGrenadeLauncher(weapon) ? GrenadeBias(distance) : 0.0f;

    // A target behind on the left is turned to over the right.
    TurnBody(l, f, kAttackFullTurn, f >= 0.0f);
    AimPitch(bias);

    // A set preference fixes the distance even when no weapon could be chosen, which lets a unit
    // out of range close in: preference 1 at distance 200 drives forward until 60. With preference
    // 0 and nothing chosen, no distance is kept.
    const int32_t keptClass = WeaponPreference >= kClassClose && WeaponPreference <= kClassLong ? WeaponPreference
                                                                                                 : chosenClass;
    if (keptClass >= kClassClose && keptClass <= kClassLong) {
        const float kept = kKeptDistance[keptClass];
        // For the middle class, 150, the unit backs off below 140, advances above 160 and holds in
        // between.
        if (distance < kept - kDistanceBand) {
            ProbeAndSetAxis(kAxisMove, -1.0f);
        } else if (distance > kept + kDistanceBand) {
            ProbeAndSetAxis(kAxisMove, 1.0f);
        }
    }
    if (StrafePick == 1) {
        ProbeAndSetAxis(kAxisSide, 1.0f);
    } else if (StrafePick == 2) {
        ProbeAndSetAxis(kAxisSide, -1.0f);
    }

    FireInWindow(chosen, l, f, kAttackWindow, false);
}

// ---- Sniping

void CAiPowerLoader::SnipeStep() {
    // A blocked line does not start an approach, so the sniper keeps its position.
    const UnitContact* entry = BeginAttack(false);
    if (!entry) {
        return;
    }
    const float distance = entry->Distance;
    const float l = entry->LocalDir.x;
    const float f = entry->LocalDir.z;

    int32_t chosen = -1;
    // Searches upward from slot 0, the reverse of the normal attack, and takes sniping weapons
    // alone in this first pass.
    for (int32_t slot = 0; slot < kWeaponSlots && chosen < 0; ++slot) {
        const CWeapon* weapon = Unit->GetWeapon(slot);
        if (IsUsable(weapon, distance) && WeaponClass(weapon->GetType()) == kClassSniping) {
            chosen = slot;
        }
    }
    float bias = 0.0f;
    if (chosen < 0) {
        // Falls back to the first weapon with rounds and range, whatever its class; the weapon
        // preference plays no part in sniping.
        for (int32_t slot = 0; slot < kWeaponSlots && chosen < 0; ++slot) {
            if (IsUsable(Unit->GetWeapon(slot), distance)) {
                chosen = slot;
            }
        }
        // Needed just in the fallback, since no sniping-class weapon is a grenade launcher. With
        // nothing usable the last slot decides the pitch.
        if (IsGrenadeLauncher(Unit->GetWeapon(chosen >= 0 ? chosen : kWeaponSlots - 1))) {
            bias = GrenadeBias(distance);
        }
    }
    if (chosen >= 0) {
        Control.WeaponSelect[chosen] = 1;
    }

    // Left turns are allowed even for a target behind, unlike in the normal attack.
    TurnBody(l, f, kSnipeFullTurn, true);
    AimPitch(bias);

    FireInWindow(chosen, l, f, kSnipeWindow, true);
}

// The helicopter's decision step and its attack steps.
#include <span>

#include "game/ai/AiCombatHeri.h"
#include "game/ai/AiContacts.h"
#include "game/ai/AiTurret.h"
#include "game/battle/BattleWorld.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"

// ---- Thinking

const UnitContact* CAiCombatHeri::FindAttacker() const { return FindLastAttacker(Contacts(), Side, {true, true}); }

// Tries three things in turn: engage while the squad knows a live enemy, else fly to whoever has
// hit the unit, else keep the heading. The first case returns even if no target was taken, so
// heading upkeep is skipped as long as such an enemy exists and the mode is not cease-fire.
void CAiCombatHeri::Think() {
    if (!Unit) {
        return;
    }
    // Requested only in state 0, so later think steps do not toggle again once the radar has left
    // that state.
    if (Unit->GetRadarState() == 0) {
        Control.RadarToggle = 1;
    }
    const UnitContact* enemy = FindNearestKnownEnemy(Contacts(), Side);
    if (enemy && AttackMode != kHeriCeaseFire) {
        CUnit* target = enemy->Unit;
        if (AiSetting > 0) {
            // A detour under way is dropped and decided afresh, so a leg to a target still out of
            // sight is laid again to its present position.
            if (TaskState == kDetourTask) {
                TaskState = kAiNone;
            }
            // The standing order stays in OrderState and the attack goes into TaskState, which
            // lets CheckTarget end the attack without losing the order.
            if (OrderState == kAiFormation || OrderState == kAiEscort) {
                TaskState = kAttackTask;
                TargetUnit = target;
                Unit->SetTarget(target);
                ResetAttackMode();
            } else if (OrderState >= kAiNone && OrderState <= kAiSupply) {
                OrderState = kAiAttack;
                TargetUnit = target;
                Unit->SetTarget(target);
                ResetAttackMode();
                if (enemy->SightBlocked || !enemy->Detected) {
                    TaskState = kDetourTask;  // fly to where it is first
                    FlyToUnit(target);
                }
            }
        } else if (const UnitContact* attacker = FindAttacker()) {
            // With a setting of 0 or less the nearest enemy only opens this branch. The target is
            // the unit that has hit this one, and it is shot at from a hover.
            OrderState = kAiAttack;
            TargetUnit = attacker->Unit;
            Unit->SetTarget(TargetUnit);
            AttackMode = kHeriSnipe;
        }
        return;
    }
    const UnitContact* attacker = FindAttacker();
    // With no known live enemy left, an attacker found here can only be a map object, the one type
    // FindNearestKnownEnemy passes over and FindLastAttacker does not.
    if (attacker && AttackMode != kHeriCeaseFire) {
        OrderState = kAiRoute;
        FlyToUnit(attacker->Unit);
        return;
    }

    // Heading upkeep.
    if (TaskState == kAiNone && OrderState == kAiFormation) {
        if (const CUnit* leader = GetLeaderUnit()) {
            const CVector3& at = leader->GetPosition();
            const CVector3& was = RoutePoints[0];
            if (was.x != at.x || was.y != at.y || was.z != at.z) {
                SetFormationGoal();  // the leader has moved
            }
        }
        CheckHeading(kCourseTolerance);
    } else if (TaskState == kAiNone && OrderState == kAiRoute && MovePhase == kPhaseDrive) {
        CheckHeading(kFineCourseTolerance);
    } else if (TaskState != kAiNone && TaskState != kDetourTask) {
        return;
    }
    // Escort and detour legs have no branch of their own above and get their heading check here.
    if (MovePhase == kPhaseDrive) {
        CheckHeading(kCourseTolerance);
    }
}

// ---- Attacking

bool CAiCombatHeri::CheckTarget() {
    // The null test must come first. The last test lets SnipeStep and AttackStep dereference
    // TargetContact() after a true result.
    if (TargetUnit && TargetUnit->IsAlive() && TargetUnit->GetDurability() >= 1 && TargetContact()) {
        return true;
    }
    EndState(kAttackTask);  // a task ends and the standing formation or escort order resumes
    return false;
}

// The fallback is a field of Control: strafe when sniping, turn in the attack run. A blocked line
// overwrites what the step had put there, moving the unit until the line clears.
void CAiCombatHeri::Fire(CWeapon* weapon, float& fallback) {
    if (LineOfFireClear(*weapon)) {
        Control.Fire = 1;
    } else {
        fallback = 1.0f;
    }
}

bool CAiCombatHeri::SnipeStep() {
    if (!CheckTarget()) {
        return true;
    }
    const UnitContact& c = *TargetContact();
    const float x = c.LocalDir.x, z = c.LocalDir.z;
    if (x < -kSnipeWindow) {
        SetAxis(kAxisTurn, -1.0f);
        return true;
    }
    // A target straight behind also has x near 0, so z decides: x 0.005 with z -1 still turns at
    // full rate.
    if (x > kSnipeWindow || z < 0.0f) {
        SetAxis(kAxisTurn, 1.0f);
        return true;
    }
    for (int32_t slot = 0; slot < kWeaponSlots; ++slot) {
        CWeapon* weapon = Unit->GetWeapon(slot);
        if (!WeaponReaches(weapon, c.Distance, ReachTest::kNotLess)) {
            continue;
        }
        // The first slot that reaches ends the search even if its weapon is not raised yet, so
        // later slots are not tried. The selection is repeated in the following frames until the
        // weapon is up.
        Control.WeaponSelect[slot] = 1;
        if (weapon->GetReady() != kWeaponRaised) {
            return true;
        }
        bool shoot = false;
        switch (weapon->GetType()) {
            case kWeaponAssaultRifle:
            case kWeaponSubMachineGun:
            case kWeaponShoulderMachineGun:
                shoot = true;
                break;
            case kWeaponGrenadeLauncher:
            case kWeaponSniperRifle:
            case kWeaponHandCannon:
            case kWeaponShoulderCannon:
            case kWeaponShoulderRocket:
            case kWeaponShoulderGrenade:
                // These wait for the previous shot to finish, while the automatic weapons above
                // keep the fire flag set. Missiles below also need the target aim mode.
                shoot = !weapon->IsFiring();
                break;
            case kWeaponShoulderMissile:
            case kWeaponBodyMissile:
                shoot = !weapon->IsFiring() && weapon->GetAimMode() == kAimTarget;
                break;
            default:
                break;  // selected, but nothing this step fires
        }
        if (shoot) {
            Fire(weapon, Control.Strafe);
        }
        return true;
    }
    return true;
}

bool CAiCombatHeri::AttackStep() {
    if (!CheckTarget()) {
        return true;
    }
    SetAxis(kAxisMove, 1.0f);
    const UnitContact& c = *TargetContact();
    const float x = c.LocalDir.x, z = c.LocalDir.z;
    if (FirePhase == kHeriTurningIn) {
        // Full turn outside 0.03, a tenth of it down to 0.001, then none unless the target is
        // behind. At x 0.015 the turn is 0.1 and the aim window of 0.02 below is already met.
        if (x < -0.03f) {
            Control.Turn = -1.0f;
        } else if (x < -0.001f) {
            Control.Turn = -0.1f;
        } else if (x <= 0.001f) {
            Control.Turn = z < 0.0f ? 1.0f : 0.0f;
        } else if (x <= 0.03f) {
            Control.Turn = 0.1f;
        } else {
            Control.Turn = 1.0f;
        }
        const CVector3& p = Unit->GetPosition();
        const float h = CellHeight(p.x, p.z) + AltitudeOffset;
        // The band lies wholly above the wanted height: with h at 30 the unit climbs below 30,
        // sinks above 32 and is left alone between.
        if (p.y < h) {
            Control.Pitch = -0.1f;
        } else if (p.y > h + kRunHeightBand) {
            Control.Pitch = 0.1f;
        }
        if (x > -kRunAimWindow && x < kRunAimWindow && z >= 0.0f) {
            // Lined up: the run starts with a missile, without waiting for the launcher to rise.
            for (int32_t slot = kWeaponSlots - 1; slot >= 0; --slot) {
                CWeapon* weapon = Unit->GetWeapon(slot);
                // Only a body missile within reach starts the run; without one the phase stays at
                // turning in and RunFire is not called. The phase changes even if the launcher is
                // busy or the line is blocked.
                if (WeaponReaches(weapon, c.Distance, ReachTest::kNotLess) && weapon->GetType() == kWeaponBodyMissile) {
                    FirePhase = kHeriFiringRun;
                    BurstCounter = 0;
                    Control.WeaponSelect[slot] = 1;
                    if (!weapon->IsFiring()) {
                        Fire(weapon, Control.Turn);
                    }
                    break;
                }
            }
        }
        return true;
    }
    // Counts only frames with a valid target. Losing the target resets neither counter nor phase,
    // so a new target met in mid-run is not turned in on until the 900 frames are used up.
    ++BurstCounter;
    // Wider than the window that starts a run: x 0.05 still fires here, though it could not have
    // begun the run. No steering is done in this phase beyond the turn that Fire sets on a blocked
    // line.
    if (x > -kRunFireWindow && x < kRunFireWindow && z >= 0.0f) {
        RunFire(c.Distance);
    }
    if (BurstCounter >= kRunFrames) {
        // The run's last frame: the next one turns in again.
        FirePhase = kHeriTurningIn;
        BurstCounter = 0;
    }
    return true;
}

void CAiCombatHeri::RunFire(float distance) {
    for (int32_t slot = kWeaponSlots - 1; slot >= 0; --slot) {
        CWeapon* weapon = Unit->GetWeapon(slot);
        if (!WeaponReaches(weapon, distance, ReachTest::kNotLess) ||
            (weapon->GetType() != kWeaponBodyMachineGun && weapon->GetType() != kWeaponBodyMissile)) {
            continue;
        }
        Control.WeaponSelect[slot] = 1;
        // An unraised weapon is only selected this frame. The machine gun fires on without a
        // pause, while a missile waits until its launcher has stopped firing.
        if (weapon->GetReady() == kWeaponRaised &&
            (weapon->GetType() == kWeaponBodyMachineGun || !weapon->IsFiring())) {
            Fire(weapon, Control.Turn);
        }
        return;
    }
}

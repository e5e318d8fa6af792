/*
 * Builds the launcher classes from one shared class and a set of constant LauncherTraits. Each
 * constructor passes its traits to CWeaponLauncher, which hands the refusal and release rules to
 * CWeaponGun and keeps a copy for its own overrides of frame reading, aiming, line of fire and
 * target. The fire step itself is the one in CWeaponGun.
 */
#include "game/weapons/WeaponLauncher.h"

#include "game/units/Unit.h"

namespace {

constexpr PoolRefusal kLose = PoolRefusal::kShotLost;
constexpr PoolRefusal kRetry = PoolRefusal::kShotWaits;

//                                          refusal release target  aim mode    aim   ports  line of fire
constexpr LauncherTraits kBodyMissile{kLose, false, true, kAimTarget, 0.5f, false, false};
constexpr LauncherTraits kShoulderMissile{kLose, false, true, kAimTarget, 0.5f, false, true};
constexpr LauncherTraits kTankCannon{kRetry, false, true, kAimMuzzle, 0.5f, false, false};
constexpr LauncherTraits kShoulderCannon{kRetry, false, false, kAimMuzzle, 0.7f, true, true};
// With releaseStopsFiring set, a shot still waiting on a full pool is dropped when the trigger is
// let go, because ReleaseTrigger clears m_firing.
constexpr LauncherTraits kShoulderGrenade{kRetry, true, false, kAimMuzzle, 0.7f, true, true};

}  // namespace

CWeaponLauncher::CWeaponLauncher(CY3DVisualContext* visual, const LauncherTraits& traits)
    : CWeaponGun(visual, traits.refusal, traits.releaseStopsFiring), m_traits(traits) {}

bool CWeaponLauncher::LoadFrameInfo(const char* path) { return ReadFrameInfo(path, m_traits.readsEjectionPorts); }

// The base reload runs first, so the class's own aim mode is the one left in m_aimMode.
void CWeaponLauncher::Reload() {
    CWeaponGun::Reload();
    m_aimMode = m_traits.aimMode;
}

bool CWeaponLauncher::CheckLineOfFire() { return !m_traits.checksLineOfFire || CWeaponGun::CheckLineOfFire(); }

// Looked up again whenever the pool is asked, so a shot that waited gets the owner's target of
// that moment.
CUnit* CWeaponLauncher::ShotTarget() const {
    return m_traits.atOwnersTarget && m_owner ? m_owner->GetTarget() : nullptr;
}

CWeaponBodyMissile::CWeaponBodyMissile(CY3DVisualContext* visual) : CWeaponLauncher(visual, kBodyMissile) {}

CWeaponShoulderMissile::CWeaponShoulderMissile(CY3DVisualContext* visual)
    : CWeaponLauncher(visual, kShoulderMissile) {}

// A rocket launcher fires as the missile launcher does; its rockets fly straight.
CWeaponShoulderRocket::CWeaponShoulderRocket(CY3DVisualContext* visual) : CWeaponLauncher(visual, kShoulderMissile) {}

CWeaponBodyTankCannon::CWeaponBodyTankCannon(CY3DVisualContext* visual) : CWeaponLauncher(visual, kTankCannon) {}

CWeaponShoulderCannon::CWeaponShoulderCannon(CY3DVisualContext* visual) : CWeaponLauncher(visual, kShoulderCannon) {}

CWeaponShoulderGrenadeLauncher::CWeaponShoulderGrenadeLauncher(CY3DVisualContext* visual)
    : CWeaponLauncher(visual, kShoulderGrenade) {}

#pragma once
// What the weapon manager makes for one weapon request: the class, the mount slot, the model
// and mounting bracket files, the muzzle flash, the pools and the sounds, decided from the
// weapon type and the list record alone.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/data/ListKey.h"
#include "game/shell/SoundEffectMgr.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponSetup.h"

struct WeaponRecord;

// The classes the weapon types are made as.
enum class WeaponClass {
    kNone,  // the type has no class: no weapon
    kGun,
    kMachineGun,
    kHandSensor,
    kProbeLauncher,
    kMultiSensor,
    kPassiveSensor,
    kSpareMagazine,
};

struct WeaponPlan {
    WeaponClass kind = WeaponClass::kNone;
    int32_t mountSlot = kNoMountSlot;
    std::string modelPath;    // empty: no model (pocket equipment)
    std::string bracketPath;  // empty: no mounting bracket
    std::optional<ListKey> flash;
    bool flashPerMuzzle = false;  // one flash per muzzle frame instead of one on frame 0
    bool barrelFrame = false;     // the model's spinning barrel frame is looked up
    bool pool = false;
    bool cartridges = false;
    bool scaledAttack = true;    // attack times the power factor
    bool rangeByFactor = false;  // the pool's range times the power factor
    std::vector<SoundKey> sounds;  // in the class's order
};

constexpr int32_t kDryFireSound = 108;
constexpr int32_t kWeaponSoundCategory = 2;

// The plan for a request whose record exists; folder is the weapon folder ("...\Data\Weapon\").
WeaponPlan PlanWeapon(const WeaponSetup& setup, const WeaponRecord& record, const std::string& folder);
// The class of a weapon type; kNone for types without one and outside 0-23.
WeaponClass ClassOfType(int32_t type);
// The name the type's creator prints in its log line; null for a type without a class.
const char* CreatorOfType(int32_t type);
// Whether the key's shoulder weapon comes with a mounting bracket.
bool HasMountingBracket(int32_t country, int32_t type, int32_t reg);
// The frame-information path of a model: everything after the last '.' becomes "PRM".
std::string FrameInfoPath(const std::string& modelPath);
// A weapon's attack power from the list's attack (taken as unsigned), times the power factor
// when scaled, truncated toward zero; values past the i32 range give its largest value (a
// negative power would heal).
int32_t AttackPowerOf(int32_t recordAttack, float powerFactor, bool scaled);

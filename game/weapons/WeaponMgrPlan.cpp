/*
 * Turns a weapon request and its list record into a plan, without making any object. A constant
 * table indexed by type code holds what is fixed for a type, and PlanWeapon joins the chosen row
 * with the record's files and its effect, cartridge and sound numbers. No state is kept between
 * calls, so equal input gives an equal plan. ClassOfType holds the range check on the type code,
 * so the other functions that read the table call it before they index.
 */
#include "game/weapons/WeaponMgrPlan.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "game/data/WeaponData.h"
#include "game/units/UnitNumbers.h"

namespace {

// Where a type sits on the unit: the slot pair it takes (left, right), or one fixed slot.
enum class Mount { kHand, kBothHands, kShoulder, kPocket, kBody };

// With kWhenNumbered the record decides: a negative FireEffect means no flash. The kAlways and
// kPerMuzzle types get a flash key whatever number the record holds.
enum class Flash { kNone, kAlways, kWhenNumbered, kPerMuzzle };
// With kWhenNumbered the record has to name both a cartridge kind and a record within it; one of
// the two is not enough.
enum class Cases { kNone, kAlways, kWhenNumbered };
enum class Sounds { kNone, kGun, kSensor, kBurst, kBurstNoClick, kFireOnly };

// In a row of kind kNone the other fields are never read, since PlanWeapon and CreatorOfType
// return before they reach them.
struct TypeRow {
    WeaponClass kind;
    const char* creator;
    Mount mount;
    Flash flash;
    bool pool;
    Cases cases;
    Sounds sounds;
};

constexpr WeaponClass G = WeaponClass::kGun;
constexpr WeaponClass MG = WeaponClass::kMachineGun;

// Indexed by type code 0-23.
constexpr TypeRow kTypes[kWeaponTypeCount] = {
    {G, "CreateHandAssaultRifle", Mount::kHand, Flash::kAlways, true, Cases::kAlways, Sounds::kGun},
    {G, "CreateHandSubMuchinegun", Mount::kHand, Flash::kAlways, true, Cases::kAlways, Sounds::kGun},
    {G, "CreateHandGrenadeLauncher", Mount::kHand, Flash::kWhenNumbered, true, Cases::kWhenNumbered, Sounds::kGun},
    {WeaponClass::kHandSensor, "CreateHandSensor", Mount::kHand, Flash::kNone, false, Cases::kNone, Sounds::kSensor},
    {G, "CreateBHandSniperRifle", Mount::kBothHands, Flash::kAlways, true, Cases::kAlways, Sounds::kGun},
    {G, "CreateBHandCannon", Mount::kBothHands, Flash::kAlways, true, Cases::kAlways, Sounds::kGun},
    {G, "CreateShoulderCannon", Mount::kShoulder, Flash::kAlways, true, Cases::kAlways, Sounds::kGun},
    {G, "CreateShoulderMissile", Mount::kShoulder, Flash::kNone, true, Cases::kNone, Sounds::kGun},
    {G, "CreateShoulderRocket", Mount::kShoulder, Flash::kNone, true, Cases::kNone, Sounds::kGun},
    {MG, "CreateShoulderMachinegun", Mount::kShoulder, Flash::kAlways, true, Cases::kNone, Sounds::kBurst},
    {G, "CreateShoulderGrenadeLauncher", Mount::kShoulder, Flash::kAlways, true, Cases::kAlways, Sounds::kGun},
    {WeaponClass::kProbeLauncher, "CreatePocketProve", Mount::kPocket, Flash::kNone, true, Cases::kNone, Sounds::kGun},
    {WeaponClass::kPassiveSensor, "CreatePocketPassiveSensor", Mount::kPocket, Flash::kNone, false, Cases::kNone,
     Sounds::kNone},
    {WeaponClass::kMultiSensor, "CreatePocketMultiSensor", Mount::kPocket, Flash::kNone, false, Cases::kNone,
     Sounds::kNone},
    {WeaponClass::kNone, nullptr, Mount::kPocket, Flash::kNone, false, Cases::kNone, Sounds::kNone},
    {WeaponClass::kSpareMagazine, "CreatePocketMagazine", Mount::kPocket, Flash::kNone, false, Cases::kNone,
     Sounds::kNone},
    {G, "CreateBodyTankCannon", Mount::kBody, Flash::kNone, true, Cases::kNone, Sounds::kFireOnly},
    {WeaponClass::kNone, nullptr, Mount::kBody, Flash::kNone, false, Cases::kNone, Sounds::kNone},
    {WeaponClass::kNone, nullptr, Mount::kBody, Flash::kNone, false, Cases::kNone, Sounds::kNone},
    {MG, "CreateBodyMachinegun", Mount::kBody, Flash::kPerMuzzle, true, Cases::kNone, Sounds::kBurstNoClick},
    {WeaponClass::kNone, nullptr, Mount::kBody, Flash::kNone, false, Cases::kNone, Sounds::kNone},
    {G, "CWeaponBodyMissile", Mount::kBody, Flash::kNone, true, Cases::kNone, Sounds::kFireOnly},
    {WeaponClass::kNone, nullptr, Mount::kBody, Flash::kNone, false, Cases::kNone, Sounds::kNone},
    {WeaponClass::kNone, nullptr, Mount::kBody, Flash::kNone, false, Cases::kNone, Sounds::kNone},
};

// The shoulder weapons of the shipped list that come with a mounting bracket.
constexpr WeaponKey kBracketKeys[] = {{0, 6, 1}, {0, 7, 1}, {0, 7, 3}, {0, 8, 0}, {0, 9, 0},
                                      {1, 6, 0}, {1, 7, 0}, {1, 9, 0}, {1, 10, 0}};

// A two-handed weapon takes slot 1 whichever side is asked for, while a shoulder weapon gets 2 on
// the left and 3 on the right. The return after the switch answers for a value outside the enum.
int32_t MountSlot(Mount mount, bool left) {
    switch (mount) {
        case Mount::kHand: return left ? 0 : 1;
        case Mount::kBothHands: return 1;
        case Mount::kShoulder: return left ? 2 : 3;
        case Mount::kPocket: return left ? 4 : 5;
        case Mount::kBody: return kNoMountSlot;
    }
    return kNoMountSlot;
}

// The order of the keys matters, because the plan hands them on by position: a burst weapon gets
// start, loop, end, click. The sensor builds its own second key, since it uses FireLoopSound with
// a last field of 0 where the burst types use -1.
std::vector<SoundKey> SoundKeys(Sounds sounds, const WeaponRecord& r) {
    const SoundKey start{kWeaponSoundCategory, r.FireSound, 0};
    const SoundKey loop{kWeaponSoundCategory, r.FireLoopSound, -1};
    const SoundKey end{kWeaponSoundCategory, r.FireEndSound, 0};
    const SoundKey click{kWeaponSoundCategory, kDryFireSound, 0};
    switch (sounds) {
        case Sounds::kNone: return {};
        case Sounds::kGun: return {start, click};
        case Sounds::kSensor: return {start, {kWeaponSoundCategory, r.FireLoopSound, 0}};
        case Sounds::kBurst: return {start, loop, end, click};
        case Sounds::kBurstNoClick: return {start, loop, end};
        case Sounds::kFireOnly: return {start};
    }
    return {};
}

// The folder part of a record's file name, up to and including its last '\'.
std::string FolderOf(const char* file) {
    const std::string name(file);
    // A file name without a backslash gives an empty folder, so the bracket path then points
    // straight into the weapon folder.
    const size_t slash = name.rfind('\\');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace

// The range test has to come before the table access: -1 and kWeaponTypeCount both give kNone
// without touching the table.
WeaponClass ClassOfType(int32_t type) {
    return type >= 0 && type < kWeaponTypeCount ? kTypes[type].kind : WeaponClass::kNone;
}

const char* CreatorOfType(int32_t type) {
    return ClassOfType(type) == WeaponClass::kNone ? nullptr : kTypes[type].creator;
}

// All three numbers must match one entry: {0, 7, 1} and {0, 7, 3} are listed, so country 0, type
// 7, reg 2 has no bracket.
bool HasMountingBracket(int32_t country, int32_t type, int32_t reg) {
    for (const WeaponKey& key : kBracketKeys) {
        if (key.Country == country && key.Type == type && key.Reg == reg) return true;
    }
    return false;
}

// "AX\gun.YXF" becomes "AX\gun.PRM"; a path without a dot comes back unchanged, with no extension
// added.
std::string FrameInfoPath(const std::string& modelPath) {
    const size_t dot = modelPath.rfind('.');
    return dot == std::string::npos ? modelPath : modelPath.substr(0, dot + 1) + "PRM";
}

int32_t AttackPowerOf(int32_t recordAttack, float powerFactor, bool scaled) {
    // Read as unsigned, a record value of -1 is 4294967295, which the unscaled branch cuts to
    // 2147483647 instead of returning a negative power.
    const uint32_t attack = uint32_t(recordAttack);
    if (!scaled) {
        return int32_t(std::min<uint32_t>(attack, INT32_MAX));
    }
    // The product is formed from two floats and widened afterwards. An attack of 15 with factor
    // 0.5 gives 7.5 and so 7.
    return TruncateToInt(double(float(attack) * powerFactor));
}

WeaponPlan PlanWeapon(const WeaponSetup& setup, const WeaponRecord& record, const std::string& folder) {
    WeaponPlan plan;
    // A type without a class gets the default plan, with kind kNone and no mount slot. The table
    // index below relies on this check.
    if (ClassOfType(setup.Type) == WeaponClass::kNone) {
        return plan;
    }
    const TypeRow& row = kTypes[setup.Type];
    const bool left = setup.Left != 0;
    plan.kind = row.kind;
    plan.mountSlot = MountSlot(row.mount, left);
    // Pocket types keep an empty modelPath, which the plan defines as having no model.
    if (row.mount != Mount::kPocket) {
        plan.modelPath = folder + (left ? record.FileLeft : record.FileRight);
    }
    // The bracket's folder comes from FileLeft for both sides, and only the file name changes with
    // the side. With a FileLeft of "AX\gun.YXF" the bracket is looked for in "AX\" under the
    // weapon folder.
    if (row.mount == Mount::kShoulder && HasMountingBracket(setup.Country, setup.Type, setup.Reg)) {
        plan.bracketPath = folder + FolderOf(record.FileLeft) +
                           (left ? "351aX5+_L_WMaunterOn.YXF" : "351aX5+_R_WMaunterOn.YXF");
    }
    const bool flash = row.flash == Flash::kAlways || row.flash == Flash::kPerMuzzle ||
                       (row.flash == Flash::kWhenNumbered && record.FireEffect >= 0);
    if (flash) {
        plan.flash = ListKey{0, record.FireEffect};
    }
    plan.flashPerMuzzle = row.flash == Flash::kPerMuzzle;
    // Tested by type code and not by class, because the body machine gun is also a kMachineGun and
    // must not get this flag.
    plan.barrelFrame = setup.Type == kWeaponShoulderMachineGun;
    plan.pool = row.pool;
    plan.cartridges = row.cases == Cases::kAlways ||
                      (row.cases == Cases::kWhenNumbered && record.CartridgeKind != -1 && record.CartridgeReg >= 0);
    // The power factor leaves the attack of pocket equipment alone. For the probe launcher it goes
    // to the pool's range instead, through rangeByFactor below.
    plan.scaledAttack = row.mount != Mount::kPocket;
    plan.rangeByFactor = row.kind == WeaponClass::kProbeLauncher;
    plan.sounds = SoundKeys(row.sounds, record);
    return plan;
}

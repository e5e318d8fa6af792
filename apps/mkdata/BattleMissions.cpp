// The squads of the campaign's mission data files. Squads stand in the order the built-in
// mission scripts number them (squad 0 is the player's), with as many members as the scripts
// watch and order (fewer where a script counts whole squads); squads that a script switches on
// later wait where their routes begin.
// Enemy power-loader squads carry one of a few weapon kits by their place (or the one their plan
// names), so that every weapon kind the weapon manager can build is carried somewhere in the campaign.
#include "apps/mkdata/BattleDataSteps.h"
#include "apps/mkdata/BattleMaps.h"
#include "apps/mkdata/Battlefields.h"
#include "game/battle/MissionData.h"
#include "game/data/ListKey.h"
#include "platform/encoding/Encoding.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr int32_t kOmni = 0;
constexpr int32_t kSeifert = 1;
constexpr int32_t kComputerSquad = 1;
constexpr int32_t kAiCrews = 6;  // crews of the Seifert side in the AI list
constexpr int kStealthMission = 5;  // lost as soon as an enemy targets the player's squad

enum UnitType : int32_t {
    kPowerLoader = 0, kTank = 1, kTracked = 2, kWheeled = 3, kAntiAir = 4, kTruck = 5, kBattery = 6, kLauncher = 8,
    kTrain = 13, kPlane = 17, kHeli = 18, kSubmarine = 23, kMapObject = 24,
};
// Registrations within their kinds (the Seifert side's map-object units: 0 the container, 1 the
// dummy missile).
constexpr int32_t kAntiAirGun = 1;  // the emplaced gun (0: the anti-aircraft tank)
constexpr int32_t kDummyMissile = 1;

// Weapon type codes of the weapon list.
enum WeaponType : int32_t {
    kRifle = 0, kSubMachineGun = 1, kGrenadeLauncher = 2, kHandSensor = 3, kSniperRifle = 4, kHandCannon = 5,
    kShoulderCannon = 6, kShoulderMissile = 7, kShoulderRocket = 8, kShoulderMachineGun = 9, kShoulderGrenade = 10,
    kProbe = 11, kPassiveSensor = 12, kMultiSensor = 13, kSpareMagazine = 15, kTankGun = 16, kMachineGun = 19,
    kBodyMissile = 21,
};
enum Slot : int {
    kLeftHand = 0, kRightHand = 1, kLeftShoulder = 2, kRightShoulder = 3, kLeftPocket = 4, kRightPocket = 5,
    kBody1 = 6, kBody2 = 7
};

struct SquadPlan {
    const char* name;
    int32_t country;
    int32_t unitType;
    int32_t unitReg;
    int members;
    float x, z;       // member 0; the others stand 16 units further along x
    float y;          // height above the ground (flying units)
    int32_t controller;
    float damage = 0.0f;  // the fraction of its durability the unit has lost before the battle
    int kit = -1;         // a Seifert loader squad's kit (see kLoaderKits), -1: by its squad index
};

constexpr float kGround = 0.0f;

SquadPlan Enemy(const char* name, int32_t type, int members, float x, float z, int32_t reg = 0) {
    return {name, kSeifert, type, reg, members, x, z, type == kPlane || type == kHeli ? 300.0f : kGround, kControllerAi};
}

SquadPlan Damaged(SquadPlan plan, float damage) {
    plan.damage = damage;
    return plan;
}

SquadPlan WithKit(SquadPlan plan, int kit) {
    plan.kit = kit;
    return plan;
}

// A squad at its own height above the ground (helicopters flying low, a surfaced submarine).
SquadPlan AtHeight(SquadPlan plan, float height) {
    plan.y = height;
    return plan;
}

// Units that only wait to be scanned or destroyed.
SquadPlan Inert(const char* name, int32_t country, int32_t type, int members, float x, float z, int32_t reg = 0) {
    return {name, country, type, reg, members, x, z, kGround, kControllerInert};
}

constexpr float kRaidDamage = 0.7f;
constexpr float kShelled = 0.7f;
constexpr float kBombedLoaders = 0.7f, kBombedVehicles = 0.8f, kBombedHelis = 0.6f;
constexpr float kLowFlight = 60.0f;
constexpr int kRifleKit = 1;  // rifle and shoulder machine gun
// In the exercise a machine is judged destroyed once it has lost a quarter of its durability:
// the training unit's machines enter with the rest counted off.
constexpr float kExerciseJudgement = 0.75f;
// The enemy's forward detachment comes battered from taking the border checkpoint.
constexpr float kCheckpointDamage = 0.75f;
constexpr float kCheckpointHeavyDamage = 0.85f;  // its tanks and helicopters
constexpr float kHarbourWorn = 0.75f;  // mission 06's harbour force, worn by the blockade's shelling
constexpr float kSurfaced = 12.0f;  // above the harbour's sea bed, mission 06's submarine

std::vector<SquadPlan> EnemySquads(int index) {
    switch (index) {
        case 10:
            return {Damaged(Enemy("敵第１小隊", kPowerLoader, 4, 1000, 1500), kExerciseJudgement),
                    Damaged(Enemy("敵戦車隊", kTank, 3, 1500, 800), kExerciseJudgement),
                    Damaged(Enemy("敵増援部隊", kPowerLoader, 2, 1400, 1240), kExerciseJudgement)};
        case 0:
            // The helicopters scout the river ahead of the detachment; its tanks and carriers have
            // crossed to the south bank east of the squad, its loaders follow along the bank.
            return {Damaged(Enemy("敵第１小隊", kPowerLoader, 4, 1400, 750), kCheckpointDamage),
                    Damaged(Enemy("敵戦車隊", kTank, 4, 1000, 650), kCheckpointHeavyDamage),
                    Damaged(Enemy("敵装甲車隊", kTracked, 4, 850, 700), kCheckpointDamage),
                    Damaged(Enemy("敵ヘリ隊", kHeli, 2, 975, 1250), kCheckpointHeavyDamage)};
        case 1:
            // The train keeps the height it starts at: it starts where the railway has come up
            // from the map's edge to its level through the field.
            return {Enemy("敵増援部隊", kPowerLoader, 4, 1100, 24),
                    {"軍用列車", kSeifert, kTrain, 0, 1, 1140, 180, kGround, kControllerInert}};
        case 2:
            // The canyon's defenders, and the reinforcements gathering behind them, stand damaged
            // by the bombing that opened the breakthrough; the reinforcements carry no missiles,
            // and the helicopters patrol low over the canyon.
            return {Damaged(Enemy("敵第１小隊", kPowerLoader, 4, 1300, 1500), kBombedLoaders),
                    Damaged(Enemy("敵砲台", kBattery, 1, 1500, 1200), kBombedVehicles),
                    Damaged(Enemy("敵戦車隊", kTank, 2, 1600, 1000), kBombedVehicles),
                    Damaged(Enemy("敵装甲車隊", kTracked, 4, 900, 1600), kBombedVehicles),
                    WithKit(Damaged(Enemy("敵増援部隊", kPowerLoader, 4, 960, 1180), kBombedLoaders), kRifleKit),
                    Damaged(Enemy("敵対空車両", kAntiAir, 2, 1700, 1380), kBombedVehicles),
                    Enemy("敵輸送機", kPlane, 1, 1900, 990),
                    AtHeight(Damaged(Enemy("敵ヘリ隊", kHeli, 2, 1200, 1800), kBombedHelis), kLowFlight)};
        case 3:
            return {{"トレーラー", kOmni, kTruck, 0, 4, 760, 800, kGround, kControllerAi},
                    Enemy("敵戦車隊", kTank, 2, 1000, 1000),
                    Enemy("敵砲台", kBattery, 1, 1100, 600),
                    Enemy("敵第１小隊", kPowerLoader, 4, 1500, 400),
                    Enemy("敵第２小隊", kPowerLoader, 4, 1184, 954),
                    Enemy("敵装甲車隊", kTracked, 4, 1300, 700),
                    Enemy("敵第３小隊", kPowerLoader, 4, 468, 1328)};
        case 4:
            // The garrison stands guard north-east of the base, away from its container yard.
            return {Enemy("基地守備隊", kPowerLoader, 4, 1450, 1350), Enemy("敵戦車隊", kTank, 2, 1300, 900),
                    Enemy("敵砲台", kBattery, 2, 1150, 960),         Enemy("敵対空車両", kAntiAir, 2, 1350, 1140),
                    Enemy("輸送トラック隊", kTruck, 4, 486, 1420),   Enemy("護衛装甲車隊", kWheeled, 2, 486, 1450)};
        case 5:
            // The submarine lies surfaced beside the pier, where a scanner on the pier sees it; the
            // harbour's force stands worn by the blockade's shelling.
            return {Inert("コンテナＡ", kSeifert, kMapObject, 4, 1000, 1600), Inert("コンテナＢ", kSeifert, kMapObject, 2, 1050, 1650),
                    AtHeight(Inert("ロンシュタット", kSeifert, kSubmarine, 1, 1070, 1830), kSurfaced),
                    Damaged(Enemy("Ｘｓ２Ｐ", kPowerLoader, 1, 800, 1400, 1), kHarbourWorn),
                    Damaged(Enemy("港湾守備隊", kPowerLoader, 4, 900, 1200), kHarbourWorn),
                    Damaged(Enemy("敵戦車隊", kTank, 2, 1200, 1400), kHarbourWorn),
                    Damaged(Enemy("敵装甲車隊", kTracked, 2, 700, 1500), kHarbourWorn),
                    Damaged(Enemy("敵増援部隊Ａ", kPowerLoader, 2, 1052, 1680), kHarbourWorn),
                    Damaged(Enemy("敵増援部隊Ｂ", kPowerLoader, 4, 738, 1290), kHarbourWorn)};
        case 6:
            // Squads 0-5 hold 21 units with four players, so the submarine is unit 21. The attack
            // force comes in worn from its landing under the inlet's guns; its helicopters fly low
            // over the inlet.
            return {Damaged(Enemy("敵第１小隊", kPowerLoader, 4, 840, 1320), 0.6f),
                    Damaged(Enemy("敵第２小隊", kPowerLoader, 4, 1362, 1090), 0.75f),
                    Damaged(Enemy("敵戦車隊", kTank, 2, 560, 1500), 0.85f),
                    Damaged(Enemy("敵装甲車隊", kTracked, 4, 1300, 1700), 0.7f),
                    AtHeight(Damaged(Enemy("敵ヘリ隊", kHeli, 3, 500, 1600), 0.85f), kLowFlight),
                    Inert("ロンシュタット", kOmni, kSubmarine, 1, 810, 1640)};
        case 7:
            // The base's vehicles and guns stand damaged by the shelling that opened the assault;
            // its helicopter patrols low over the town.
            return {Enemy("敵増援部隊Ｂ", kPowerLoader, 1, 1400, 1300),
                    Damaged(Enemy("敵戦車隊", kTank, 1, 1300, 900), kShelled),
                    Damaged(Enemy("敵装甲車隊", kTracked, 1, 1150, 930), kShelled),
                    Damaged(Enemy("敵砲台", kBattery, 1, 1360, 1000), kShelled),
                    Damaged(Enemy("敵対空車両", kAntiAir, 1, 1360, 1080), kShelled),
                    Enemy("基地守備隊", kPowerLoader, 2, 1220, 1140),
                    Enemy("警備隊", kPowerLoader, 1, 1100, 1000),
                    Damaged(Enemy("敵戦車", kTank, 1, 1400, 1000), kShelled),
                    Damaged(Enemy("敵砲台Ｂ", kBattery, 1, 1140, 1080), kShelled),
                    AtHeight(Enemy("敵ヘリ隊", kHeli, 1, 1250, 1200), kLowFlight),
                    Enemy("敵増援部隊Ａ", kPowerLoader, 1, 717, 1160)};
        case 8:
            return {Enemy("対空高射砲", kAntiAir, 4, 1300, 1400, kAntiAirGun),   Inert("ＳＳＭ－３４", kSeifert, kMapObject, 4, 1400, 1500, kDummyMissile),
                    Enemy("敵第１小隊", kPowerLoader, 2, 1100, 1300), Enemy("敵戦車隊", kTank, 1, 1500, 1200),
                    Enemy("敵装甲車隊", kTracked, 2, 1200, 1600),     Enemy("敵対空車両", kAntiAir, 2, 1600, 1500),
                    Enemy("敵第２小隊", kPowerLoader, 4, 900, 1500),  Enemy("敵ヘリ隊", kHeli, 1, 1400, 1700),
                    Enemy("敵砲台", kBattery, 2, 1000, 1200)};
        case 9:
            // The launchers stand damaged by the air raid that opened the operation.
            return {Damaged(Enemy("発射台Ａ", kLauncher, 1, 1400, 1400), kRaidDamage), Damaged(Enemy("発射台Ｂ", kLauncher, 1, 1500, 1300), kRaidDamage),
                    Damaged(Enemy("発射台Ｃ", kLauncher, 1, 1300, 1600), kRaidDamage), Damaged(Enemy("発射台Ｄ", kLauncher, 1, 1600, 1500), kRaidDamage),
                    Enemy("守備隊", kPowerLoader, 2, 1200, 1300),   Damaged(Enemy("発射台Ｅ", kLauncher, 1, 1500, 1700), kRaidDamage),
                    Enemy("敵戦車隊", kTank, 2, 1100, 1500),        Enemy("歩兵戦闘車", kTracked, 1, 987, 942),
                    Enemy("敵ヘリ隊", kHeli, 2, 987, 400)};
        default:
            return {};
    }
}

void SetText(char* field, size_t size, const std::string& utf8) {
    const std::string cp932 = platform::Utf8ToCp932(utf8);
    std::memset(field, 0, size);
    std::memcpy(field, cp932.data(), std::min(cp932.size(), size - 1));
}

void SetWeapon(UnitSetup& unit, int slot, int32_t type, int32_t reg = 0) {
    unit.Weapons[slot] = {0, type, reg};
}

void ArmUnit(UnitSetup& unit) {
    for (MissionWeaponSlot& slot : unit.Weapons) slot = {0, -1, 0};
    switch (unit.Type) {
        case kPowerLoader:
            SetWeapon(unit, kRightHand, kRifle);
            SetWeapon(unit, kRightShoulder, kShoulderMachineGun);
            if (unit.Country == kOmni) SetWeapon(unit, kLeftShoulder, kShoulderMissile);
            break;
        case kTank: SetWeapon(unit, kBody1, kTankGun), SetWeapon(unit, kBody2, kMachineGun); break;
        case kTracked:
        case kWheeled:
        case kAntiAir: SetWeapon(unit, kBody1, kMachineGun); break;
        case kLauncher: SetWeapon(unit, kBody1, kBodyMissile); break;
        // Helicopters open an attack run with a missile and go on with the gun.
        case kHeli: SetWeapon(unit, kBody1, kBodyMissile), SetWeapon(unit, kBody2, kMachineGun); break;
        // Batteries carry the tank gun: the only gun their gunners fire.
        case kBattery: SetWeapon(unit, kBody1, kTankGun); break;
        default: break;  // trucks, trains, planes, submarines and map objects carry nothing
    }
}

struct KitWeapon {
    int slot;
    int32_t type;
};

// The kits of the Seifert power-loader squads, by squad index modulo their count.
const std::vector<KitWeapon> kLoaderKits[] = {
    {{kRightHand, kSniperRifle}, {kLeftPocket, kPassiveSensor}},
    {{kRightHand, kRifle}, {kRightShoulder, kShoulderMachineGun}},
    {{kRightHand, kSubMachineGun}, {kRightShoulder, kShoulderRocket}, {kRightPocket, kSpareMagazine}},
    {{kRightHand, kGrenadeLauncher}, {kRightShoulder, kShoulderGrenade}},
    {{kRightHand, kHandCannon}, {kLeftShoulder, kShoulderCannon}},
    {{kLeftHand, kHandSensor},
     {kRightHand, kRifle},
     {kLeftShoulder, kShoulderMissile},
     {kLeftPocket, kProbe},
     {kRightPocket, kMultiSensor}},
};

void GiveLoaderKit(MissionSquad& squad, int squadIndex) {
    const std::vector<KitWeapon>& kit = kLoaderKits[size_t(squadIndex) % std::size(kLoaderKits)];
    for (MissionMember& member : squad.Members) {
        if (member.Unit.Reg < 0) continue;
        for (int slot = kLeftHand; slot <= kRightPocket; ++slot) member.Unit.Weapons[slot] = {0, -1, 0};
        for (const KitWeapon& weapon : kit) SetWeapon(member.Unit, weapon.slot, weapon.type);
    }
}

MissionMember MakeMember(int index, const SquadPlan& plan, int slot, int32_t unitReg, int32_t controller,
                         int32_t aiNumber) {
    MissionMember member;
    SetText(member.Name, sizeof member.Name, std::string(plan.name) + " " + std::to_string(slot + 1));
    std::memcpy(member.ControllerName, member.Name, sizeof member.Name);
    member.ControllerKind = controller;
    member.AiNumber = aiNumber;
    // Computer members engage the nearest enemy their squad knows, whatever their order; in the
    // harbour, where the player's squad must scan unseen, both sides only answer fire.
    member.AiSetting = controller == kControllerAi && index != kStealthMission ? 1 : 0;
    UnitSetup& unit = member.Unit;
    std::memcpy(unit.Name, member.Name, sizeof unit.Name);
    unit.Country = plan.country;
    unit.Type = plan.unitType;
    unit.Reg = unitReg;
    unit.Damage = plan.damage;
    ArmUnit(unit);
    const float x = plan.x + 16.0f * float(slot);
    unit.Position = CVector3(x, BattleGroundHeight(index, x, plan.z) + plan.y, plan.z);
    // Computer units face the player's start (south-west); the player faces north, and so does
    // the train, which runs along its heading through the whole map.
    unit.Yaw = plan.country == kOmni || plan.unitType == kTrain ? 0 : 40960;
    return member;
}

MissionSquad MakeSquad(int index, const SquadPlan& plan, int squadIndex) {
    MissionSquad squad;
    SetText(squad.Name, sizeof squad.Name, plan.name);
    squad.Country = plan.country;
    squad.Type = kComputerSquad;
    for (int slot = 0; slot < kMissionSquadMembers; ++slot) {
        if (slot < plan.members) {
            squad.Members[slot] =
                MakeMember(index, plan, slot, plan.unitReg, plan.controller, (squadIndex + slot) % kAiCrews);
        } else {
            squad.Members[slot].Unit.Reg = -1;  // an empty slot
        }
    }
    if (plan.unitType == kPowerLoader && plan.country == kSeifert && plan.controller == kControllerAi)
        GiveLoaderKit(squad, plan.kit >= 0 ? plan.kit : squadIndex);
    return squad;
}

// Four power loaders at the field's start; the player drives member 0. The player's own
// set-up replaces them.
MissionSquad PlayerSquad(int index) {
    const Battlefield& field = CampaignField(index);
    const SquadPlan plan{"フォックス小隊", kOmni, kPowerLoader, 0, 4, field.startX, field.startZ, kGround, kControllerAi};
    MissionSquad squad;
    SetText(squad.Name, sizeof squad.Name, plan.name);
    squad.Country = kOmni;
    squad.Type = 0;
    for (int slot = 0; slot < kMissionSquadMembers; ++slot) {
        squad.Members[slot] = MakeMember(index, plan, slot, slot, slot == 0 ? kControllerPlayer : kControllerAi, slot);
        squad.Members[slot].Unit.Yaw = field.startYaw;
    }
    return squad;
}

const char* const kTitles[kCampaignMissions] = {
    "ミッション01 橋頭堡確保", "ミッション02 補給路遮断", "ミッション03 峡谷突破", "ミッション04 夜間強襲",
    "ミッション05 防衛線死守", "ミッション06 砲台破壊",   "ミッション07 輸送部隊護衛", "ミッション08 市街地制圧",
    "ミッション09 要塞攻略",   "ミッション10 最終作戦",   "ミッション00 実機演習",
};

}  // namespace

bool FillCampaignMission(int index, CMissionData& mission) {
    if (index < 0 || index >= kCampaignMissions) return false;
    mission.Clear();
    mission.SetTitle(platform::Utf8ToCp932(kTitles[index]));
    mission.SetMissionType(kMissionSingle);
    mission.SetBgmNumber(1);
    std::vector<MissionSquad>& squads = mission.Squads();
    squads.push_back(PlayerSquad(index));
    const std::vector<SquadPlan> plans = EnemySquads(index);
    for (size_t i = 0; i < plans.size(); ++i) squads.push_back(MakeSquad(index, plans[i], int(i) + 1));
    return true;
}

MissionSquad MakeFieldSquad(int index, const FieldSquadSpec& spec) {
    const bool flying = spec.unitType == kPlane || spec.unitType == kHeli;
    const SquadPlan plan{spec.name, spec.country, spec.unitType, 0, spec.members, spec.x, spec.z, flying ? 300.0f : kGround,
                         spec.controller};
    MissionSquad squad = MakeSquad(index, plan, spec.aiOffset);
    squad.Type = spec.squadType;
    return squad;
}

// The squads of the campaign's mission data files. Squads stand in the order the built-in
// mission scripts number them (squad 0 is the player's), with as many members as the scripts
// watch and order (fewer where a script counts whole squads); squads that a script switches on
// later wait where their routes begin.
// Enemy power-loader squads carry one of a few weapon kits by their place (or the one their plan
// names), so that every weapon kind the weapon manager can build is carried somewhere in the campaign.
// Every unit starts whole: the missions are balanced by numbers, weapons and placement.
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
// Members' AI settings: engage the nearest enemy the squad knows, or only answer hits.
constexpr int32_t kEngages = 1;
constexpr int32_t kAnswersFire = 0;

enum UnitType : int32_t {
    kPowerLoader = 0, kTank = 1, kTracked = 2, kWheeled = 3, kAntiAir = 4, kTruck = 5, kBattery = 6, kLauncher = 8,
    kTrain = 13, kPlane = 17, kHeli = 18, kSubmarine = 23, kMapObject = 24,
};
// Registrations within their kinds (the Seifert side's map-object units: 0 the container, 1 the
// dummy missile).
constexpr int32_t kScoutLoader = 4;  // the light scout power loader (0: the standard one)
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
    int kit = -1;         // a Seifert loader squad's kit (see kLoaderKits), -1: by its squad index
    int32_t aiSetting = kEngages;  // its computer members'
};

constexpr float kGround = 0.0f;

SquadPlan Enemy(const char* name, int32_t type, int members, float x, float z, int32_t reg = 0) {
    return {name, kSeifert, type, reg, members, x, z, type == kPlane || type == kHeli ? 300.0f : kGround, kControllerAi};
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

// A squad that only answers the units that hit it.
SquadPlan AnswersFire(SquadPlan plan) {
    plan.aiSetting = kAnswersFire;
    return plan;
}

// Units that only wait to be scanned or destroyed.
SquadPlan Inert(const char* name, int32_t country, int32_t type, int members, float x, float z, int32_t reg = 0) {
    return {name, country, type, reg, members, x, z, kGround, kControllerInert};
}

constexpr float kLowFlight = 60.0f;
constexpr int kRifleKit = 1;       // rifle and shoulder machine gun
constexpr int kRocketKit = 2;      // submachine gun, shoulder rockets and a spare magazine
constexpr int kGrenadeKit = 3;     // grenade launchers in hand and on the shoulder
constexpr int kRifleOnlyKit = 6;   // a rifle alone
constexpr float kSurfaced = 12.0f;  // above the harbour's sea bed, mission 06's submarine

std::vector<SquadPlan> EnemySquads(int index) {
    switch (index) {
        case 10:
            // The training unit: four light scout machines among the rocks north of the area, its
            // armoured cars to the east, and two more machines that join after three minutes.
            return {WithKit(Enemy("敵第１小隊", kPowerLoader, 4, 1000, 1500, kScoutLoader), kRifleOnlyKit),
                    Enemy("敵装甲車隊", kWheeled, 3, 1500, 800),
                    WithKit(Enemy("敵増援部隊", kPowerLoader, 2, 1400, 1240), kRifleOnlyKit)};
        case 0:
            // The helicopters scout the river ahead of the detachment; its tanks and carriers have
            // crossed to the south bank east of the squad, its loaders (armed with grenades) follow
            // along the bank. The tanks hold their ground until fired on.
            return {WithKit(Enemy("敵第１小隊", kPowerLoader, 4, 1400, 750), kGrenadeKit),
                    AnswersFire(Enemy("敵戦車隊", kTank, 4, 1000, 650)),
                    Enemy("敵装甲車隊", kTracked, 4, 850, 700),
                    Enemy("敵ヘリ隊", kHeli, 2, 975, 1250)};
        case 1:
            // The train keeps the height it starts at: it starts where the railway has come up
            // from the map's edge to its level through the field.
            return {WithKit(Enemy("敵増援部隊", kPowerLoader, 4, 1100, 24), kRifleOnlyKit),
                    {"軍用列車", kSeifert, kTrain, 0, 1, 1140, 180, kGround, kControllerInert}};
        case 2:
            // The airborne garrison: light machines, an anti-aircraft gun and vehicles, its trucks in
            // the basin; the reinforcements gathering behind it answer fire only, and the
            // helicopters patrol low over the canyon.
            return {WithKit(Enemy("敵第１小隊", kPowerLoader, 4, 1300, 1500, kScoutLoader), kRifleOnlyKit),
                    Enemy("敵高射砲", kAntiAir, 1, 1500, 1200, kAntiAirGun),
                    Enemy("敵装甲車隊", kWheeled, 2, 1600, 1000),
                    Enemy("輸送トラック隊", kTruck, 4, 1400, 1300),
                    AnswersFire(WithKit(Enemy("敵増援部隊", kPowerLoader, 4, 960, 1180, kScoutLoader), kRocketKit)),
                    Enemy("敵対空車両", kAntiAir, 2, 1450, 1500),
                    Enemy("敵輸送機", kPlane, 1, 1900, 990),
                    AtHeight(Enemy("敵ヘリ隊", kHeli, 2, 1200, 1800), kLowFlight)};
        case 3:
            // The enemy's recovery force waits in the forest by the wreck; its platoons and carriers
            // come once the trailer is scanned.
            return {{"トレーラー", kOmni, kTruck, 0, 4, 760, 800, kGround, kControllerAi},
                    WithKit(Enemy("敵回収部隊", kPowerLoader, 3, 950, 1000), kRifleOnlyKit),
                    Enemy("敵戦車", kTank, 1, 1050, 600),
                    Enemy("敵第１小隊", kPowerLoader, 4, 1500, 400),
                    Enemy("敵第２小隊", kPowerLoader, 4, 1184, 954),
                    Enemy("敵装甲車隊", kTracked, 4, 1300, 700),
                    Enemy("敵第３小隊", kPowerLoader, 4, 468, 1328)};
        case 4:
            // The garrison stands guard north of the base, behind its container yard.
            return {Enemy("基地守備隊", kPowerLoader, 4, 1250, 1200), Enemy("敵戦車隊", kTank, 2, 1300, 900),
                    Enemy("敵砲台", kBattery, 2, 1150, 960),         Enemy("敵対空車両", kAntiAir, 2, 1350, 1140),
                    Enemy("輸送トラック隊", kTruck, 4, 486, 1420),   Enemy("護衛装甲車隊", kWheeled, 2, 486, 1450)};
        case 5:
            // The submarine lies surfaced beside the pier, where a scanner on the pier sees it. The
            // squad must scan unseen: the harbour's garrison answers only the units that hit it; the
            // reinforcements, which come once the scans are done, engage what they find.
            return {Inert("コンテナＡ", kSeifert, kMapObject, 4, 1000, 1600), Inert("コンテナＢ", kSeifert, kMapObject, 2, 1050, 1650),
                    AtHeight(Inert("ロンシュタット", kSeifert, kSubmarine, 1, 1070, 1830), kSurfaced),
                    AnswersFire(Enemy("Ｘｓ２Ｐ", kPowerLoader, 1, 800, 1400, 1)),
                    AnswersFire(WithKit(Enemy("港湾守備隊", kPowerLoader, 3, 900, 1200), kRifleKit)),
                    AnswersFire(Enemy("敵戦車隊", kTank, 1, 1200, 1400)),
                    AnswersFire(Enemy("敵装甲車隊", kTracked, 1, 700, 1500)),
                    WithKit(Enemy("敵増援部隊Ａ", kPowerLoader, 2, 1340, 1640), kRifleOnlyKit),
                    WithKit(Enemy("敵増援部隊Ｂ", kPowerLoader, 2, 738, 1290), kRifleOnlyKit)};
        case 6:
            // Squads 0-5 hold 21 units with four players, so the submarine is unit 21. The attack
            // force's helicopters fly low over the inlet.
            return {WithKit(Enemy("敵第１小隊", kPowerLoader, 4, 840, 1320, kScoutLoader), kRifleOnlyKit),
                    WithKit(Enemy("敵第２小隊", kPowerLoader, 4, 1362, 1090, kScoutLoader), kRifleOnlyKit),
                    Enemy("敵戦車隊", kTank, 2, 560, 1500),
                    Enemy("敵装甲車隊", kTracked, 4, 1300, 1700),
                    AtHeight(Enemy("敵ヘリ隊", kHeli, 3, 500, 1600), kLowFlight),
                    Inert("ロンシュタット", kOmni, kSubmarine, 1, 810, 1640)};
        case 7:
            // The base's helicopter patrols low over the town.
            return {Enemy("敵増援部隊Ｂ", kPowerLoader, 1, 1400, 1300),
                    Enemy("敵戦車隊", kTank, 1, 1300, 900),
                    Enemy("敵装甲車隊", kTracked, 1, 1150, 930),
                    Enemy("敵砲台", kBattery, 1, 1360, 1000),
                    Enemy("敵対空車両", kAntiAir, 1, 1360, 1080),
                    Enemy("基地守備隊", kPowerLoader, 2, 1220, 1140),
                    Enemy("警備隊", kPowerLoader, 1, 1100, 1000),
                    Enemy("敵戦車", kTank, 1, 1400, 1000),
                    Enemy("敵砲台Ｂ", kBattery, 1, 1140, 1080),
                    AtHeight(Enemy("敵ヘリ隊", kHeli, 1, 1250, 1200), kLowFlight),
                    Enemy("敵増援部隊Ａ", kPowerLoader, 1, 717, 1160)};
        case 8:
            // The helicopter hovers low over the fortress's north end and answers fire: the squad sees
            // it waiting and chooses when to take it on.
            return {Enemy("対空高射砲", kAntiAir, 4, 1300, 1400, kAntiAirGun),   Inert("ＳＳＭ－３４", kSeifert, kMapObject, 4, 1400, 1500, kDummyMissile),
                    WithKit(Enemy("敵第１小隊", kPowerLoader, 2, 1100, 1300), kRifleKit), Enemy("敵戦車隊", kTank, 1, 1500, 1200),
                    Enemy("敵装甲車隊", kTracked, 2, 1200, 1600),     Enemy("敵対空車両", kAntiAir, 2, 1600, 1500),
                    Enemy("敵第２小隊", kPowerLoader, 4, 900, 1500),  AnswersFire(AtHeight(Enemy("敵ヘリ隊", kHeli, 1, 1400, 1700), kLowFlight)),
                    Enemy("敵砲台", kBattery, 2, 1000, 1200)};
        case 9:
            // The last stand: a full guard of riflemen and machine gunners at the gate, the tanks west
            // of the fence and an anti-aircraft screen behind the pads; the vehicle and the helicopters
            // the script sends once the launchers are lost.
            return {Enemy("発射台Ａ", kLauncher, 1, 1400, 1400), Enemy("発射台Ｂ", kLauncher, 1, 1500, 1300),
                    Enemy("発射台Ｃ", kLauncher, 1, 1300, 1600), Enemy("発射台Ｄ", kLauncher, 1, 1600, 1500),
                    WithKit(Enemy("守備隊", kPowerLoader, 4, 1420, 1180), kRifleKit), Enemy("発射台Ｅ", kLauncher, 1, 1500, 1700),
                    Enemy("敵戦車隊", kTank, 2, 1100, 1500),        Enemy("歩兵戦闘車", kTracked, 1, 987, 942),
                    Enemy("敵ヘリ隊", kHeli, 2, 987, 400),          Enemy("敵対空車両", kAntiAir, 2, 1550, 1600)};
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
        // The turret gunners of tanks, tracked and anti-aircraft vehicles fire only the gun and
        // missiles of the first body slot that reaches their target; the wheeled car's also
        // fires its machine gun. The tank's model alone has a second body mount.
        case kTank: SetWeapon(unit, kBody1, kTankGun), SetWeapon(unit, kBody2, kMachineGun); break;
        case kTracked:
        case kAntiAir: SetWeapon(unit, kBody1, kTankGun); break;
        case kWheeled: SetWeapon(unit, kBody1, kMachineGun); break;
        // Helicopters open an attack run with a missile and go on with the gun.
        case kHeli: SetWeapon(unit, kBody1, kBodyMissile), SetWeapon(unit, kBody2, kMachineGun); break;
        // Batteries carry the tank gun: the only gun their gunners fire.
        case kBattery: SetWeapon(unit, kBody1, kTankGun); break;
        // Launchers hold their ballistic missiles, which nobody fires at the squad; trucks, trains,
        // planes, submarines and map objects carry nothing.
        default: break;
    }
}

struct KitWeapon {
    int slot;
    int32_t type;
};

// The kits of the Seifert power-loader squads: the first kKitsByPlace by squad index modulo
// their count, the others where a plan names them.
constexpr size_t kKitsByPlace = 6;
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
    {{kRightHand, kRifle}},
    {{kRightHand, kSubMachineGun}},
};

// The kit of a plan that names none: by the squad's index.
int KitByPlace(int squadIndex) { return int(size_t(squadIndex) % kKitsByPlace); }

void GiveLoaderKit(MissionSquad& squad, int kitIndex) {
    const std::vector<KitWeapon>& kit = kLoaderKits[size_t(kitIndex) % std::size(kLoaderKits)];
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
    member.AiSetting = controller == kControllerAi ? plan.aiSetting : 0;
    UnitSetup& unit = member.Unit;
    std::memcpy(unit.Name, member.Name, sizeof unit.Name);
    unit.Country = plan.country;
    unit.Type = plan.unitType;
    unit.Reg = unitReg;
    unit.Damage = 0.0f;  // every unit starts whole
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
        GiveLoaderKit(squad, plan.kit >= 0 ? plan.kit : KitByPlace(squadIndex));
    return squad;
}

// Four power loaders at the field's start; the player drives member 0. The player's own
// set-up replaces them.
MissionSquad PlayerSquad(int index) {
    const Battlefield& field = CampaignField(index);
    SquadPlan plan{"フォックス小隊", kOmni, kPowerLoader, 0, 4, field.startX, field.startZ, kGround, kControllerAi};
    // In the harbour, where the squad must scan unseen, the mates only answer fire.
    if (index == kStealthMission) plan = AnswersFire(plan);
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

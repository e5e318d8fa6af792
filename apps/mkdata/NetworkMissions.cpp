// The network missions' squads. Co-operative play puts both players in the first squad (Fox)
// against the computer's squad 1, which the script watches; versus play puts Fox and Hound,
// of two countries, at the two ends of the battlefield.
#include "apps/mkdata/BattleDataSteps.h"
#include "game/battle/MissionData.h"
#include "game/battle/Squad.h"
#include "game/battle/UnitController.h"
#include "platform/encoding/Encoding.h"

#include <cstdio>

namespace {

constexpr int32_t kOmni = 0, kSeifert = 1;
constexpr int32_t kLoader = 0, kTank = 1, kTracked = 2, kTruck = 5, kBattery = 6;
constexpr int32_t kComputerSquad = 1;

struct NetworkPlan {
    const char* title;
    int32_t type;   // kMissionCooperative or kMissionVersus
    int field;      // the campaign mission whose battlefield it uses
    std::vector<FieldSquadSpec> squads;
};

FieldSquadSpec Players(const char* name, int32_t country, int32_t squadType, float x, float z) {
    return {name, country, kLoader, 4, x, z, kControllerRemote, squadType, 0};
}

FieldSquadSpec Computer(const char* name, int32_t country, int32_t unitType, int members, float x, float z, int32_t aiOffset,
                        int32_t controller = kControllerAi) {
    return {name, country, unitType, members, x, z, controller, kComputerSquad, aiOffset};
}

const std::vector<NetworkPlan>& Plans() {
    static const std::vector<NetworkPlan> plans = {
        // The river line held against an attack from the north.
        {"協力01 防衛線", kMissionCooperative, 0,
         {Players("フォックス小隊", kOmni, kSquadNetFox, 560, 880), Computer("敵攻撃部隊", kSeifert, kLoader, 4, 1200, 1300, 1),
          Computer("敵戦車隊", kSeifert, kTank, 2, 1450, 1200, 2)}},
        // Atlanta base retaken; its batteries silenced, the convoy on the road kept whole.
        {"協力02 補給路奪還", kMissionCooperative, 4,
         {Players("フォックス小隊", kOmni, kSquadNetFox, 1150, 650), Computer("基地守備隊", kSeifert, kLoader, 4, 1240, 1180, 1),
          Computer("敵砲台", kSeifert, kBattery, 2, 1150, 960, 2),
          Computer("輸送トラック", kOmni, kTruck, 4, 486, 1420, 3, kControllerInert),
          Computer("敵装甲車隊", kSeifert, kTracked, 2, 1300, 900, 4)}},
        {"対戦01 市街地戦", kMissionVersus, 7,
         {Players("フォックス小隊", kOmni, kSquadNetFox, 1100, 700), Players("ハウンド小隊", kSeifert, kSquadNetHound, 1400, 1500)}},
        {"対戦02 峡谷の決闘", kMissionVersus, 2,
         {Players("フォックス小隊", kOmni, kSquadNetFox, 300, 300), Players("ハウンド小隊", kSeifert, kSquadNetHound, 1400, 1450)}},
    };
    return plans;
}

}  // namespace

std::string NetworkMissionFile(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "Mission%d%d.dat", number < 2 ? 2 : 3, number % 2 + 1);
    return name;
}

std::string NetworkMapFile(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "Map%d%d.dat", number < 2 ? 2 : 3, number % 2 + 1);
    return name;
}

int NetworkMissionField(int number) {
    return number >= 0 && number < kNetworkMissions ? Plans()[size_t(number)].field : 0;
}

bool FillNetworkMission(int number, CMissionData& mission) {
    if (number < 0 || number >= kNetworkMissions) return false;
    const NetworkPlan& plan = Plans()[size_t(number)];
    mission.Clear();
    mission.SetTitle(platform::Utf8ToCp932(plan.title));
    mission.SetMissionType(plan.type);
    mission.SetBgmNumber(1);
    for (const FieldSquadSpec& spec : plan.squads) mission.Squads().push_back(MakeFieldSquad(plan.field, spec));
    return true;
}

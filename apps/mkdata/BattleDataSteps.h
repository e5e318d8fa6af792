#pragma once
// Steps that build the campaign's battle data:
//   Data/Map/Field00 ... Field10/Landscape, SkyBox  each mission's battlefield's terrain and sky
//   Data/Map/FieldNN/MapObject/*.yxf            the map-object models, with "_B" broken ones,
//                                               and the map-object list
//   Data/Mission/Map00.dat ... Map10.dat        one map data file per campaign mission
//   Data/Mission/Mission00.dat ... Mission10.dat one mission data file per campaign mission
//   Data/Mission/Map21, 22, 31, 32.dat and Mission21, 22, 31, 32.dat  the network missions
// The map-object list itself comes from the list steps (into Field01). Each mission's squads are laid out as
// its built-in mission script expects them (squad numbers, member slots, routes' start points).
#include <cstdint>
#include <string>
#include <vector>

#include "apps/mkdata/BuildStep.h"

class CMapData;
class CMissionData;
struct MissionSquad;

// The campaign's mission-list indexes 0-10 (10 is the first mission of a new game).
inline constexpr int kCampaignMissions = 11;
// The network missions: co-operative 0 and 1 (Mission21, Mission22), versus 0 and 1
// (Mission31, Mission32), numbered 0-3 here.
inline constexpr int kNetworkMissions = 4;

// The file names the mission list gives the mission-list index.
std::string CampaignMissionFile(int index);
std::string CampaignMapFile(int index);

// The data of one campaign mission, filled in memory (false for an index outside 0-10).
bool FillCampaignMission(int index, CMissionData& mission);
bool FillCampaignMap(int index, CMapData& map);

// A network mission's files (false for a number outside 0-3). Each plays on a campaign
// mission's battlefield.
std::string NetworkMissionFile(int number);
std::string NetworkMapFile(int number);
bool FillNetworkMission(int number, CMissionData& mission);
// The campaign mission whose battlefield network mission `number` plays on.
int NetworkMissionField(int number);
bool FillNetworkMap(int number, CMapData& map);

// A squad of `members` units of one kind on a campaign mission's battlefield, standing 16 units
// apart along x from (x, z), armed as the campaign arms that kind.
struct FieldSquadSpec {
    const char* name;  // UTF-8
    int32_t country, unitType, members;
    float x, z;
    int32_t controller;  // a ControllerKind
    int32_t squadType;   // a squad type of the mission file
    int32_t aiOffset;    // the first member's AI crew number
};
MissionSquad MakeFieldSquad(int index, const FieldSquadSpec& spec);

std::vector<BuildStep> BattleDataBuildSteps();

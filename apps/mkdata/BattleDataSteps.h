#pragma once
// Steps that build the campaign's battle data:
//   Data/Map/Field01/Landscape, SkyBox          the battlefield's terrain and sky
//   Data/Map/Field01/MapObject/*.yxf            the map-object models, with "_B" broken ones
//   Data/Mission/Map00.dat ... Map10.dat        one map data file per campaign mission
//   Data/Mission/Mission00.dat ... Mission10.dat one mission data file per campaign mission
// The map-object list itself comes from the list steps. Each mission's squads are laid out as
// its built-in mission script expects them (squad numbers, member slots, routes' start points).
#include <string>
#include <vector>

#include "apps/mkdata/BuildStep.h"

class CMapData;
class CMissionData;

// The campaign's mission-list indexes 0-10 (10 is the first mission of a new game).
inline constexpr int kCampaignMissions = 11;

// The file names the mission list gives the mission-list index.
std::string CampaignMissionFile(int index);
std::string CampaignMapFile(int index);

// The data of one campaign mission, filled in memory (false for an index outside 0-10).
bool FillCampaignMission(int index, CMissionData& mission);
bool FillCampaignMap(int index, CMapData& map);

std::vector<BuildStep> BattleDataBuildSteps();

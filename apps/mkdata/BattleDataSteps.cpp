#include "apps/mkdata/BattleDataSteps.h"

#include "apps/mkdata/BattleMaps.h"
#include "apps/mkdata/ModelSteps.h"
#include "apps/mkdata/WorldSteps.h"
#include "game/battle/MapData.h"
#include "game/battle/MissionData.h"
#include "platform/files/GamePath.h"

#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path MapFolderPath(const BuildContext& context) { return context.out / "Data" / "Map" / kBattleMapFolderName; }

bool BuildScenery(const BuildContext& context) { return WriteMapScenery(MapFolderPath(context), kBattleMapSide); }

bool BuildMapObjectModels(const BuildContext& context) {
    for (const MapObjectShape& shape : MapObjectShapes()) {
        const fs::path folder = MapFolderPath(context) / "MapObject";
        BoxModelDesc intact{shape.frame, shape.width, shape.height, shape.depth, shape.colour, {}};
        if (!WriteBoxModel(folder / shape.file, intact)) {
            return false;
        }
        if (shape.destructible) {
            BoxModelDesc broken = intact;
            broken.height = shape.height * 0.3f;
            broken.colour = 0xFF404040;
            const std::string stem = shape.file.substr(0, shape.file.rfind('.'));
            if (!WriteBoxModel(folder / (stem + "_B.yxf"), broken)) {
                return false;
            }
        }
    }
    return true;
}

// Writes every campaign entry's file of one kind through the project's writer.
template <class Data, class Fill, class Name, class Write>
bool WriteCampaignFiles(const BuildContext& context, Fill fill, Name name, Write write) {
    std::error_code ec;
    fs::create_directories(context.out / "Data" / "Mission", ec);
    platform::SetProgramFolder(context.out);
    for (int index = 0; index < kCampaignMissions; ++index) {
        Data data;
        const std::string path = "Data\\Mission\\" + name(index);
        if (ec || !fill(index, data) || !write(data, path.c_str())) {
            std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

bool BuildMaps(const BuildContext& context) {
    return WriteCampaignFiles<CMapData>(context, &FillCampaignMap, &CampaignMapFile,
                                        [](CMapData& map, const char* path) { return map.WriteTo(path); });
}

bool BuildMissions(const BuildContext& context) {
    return WriteCampaignFiles<CMissionData>(context, &FillCampaignMission, &CampaignMissionFile,
                                            [](CMissionData& mission, const char* path) { return mission.Save(path); });
}

std::string Numbered(const char* prefix, int index) {
    char name[32];
    // The mission list gives index 10, the first campaign mission, the number 00.
    std::snprintf(name, sizeof name, "%s%02d.dat", prefix, index == 10 ? 0 : index + 1);
    return name;
}

}  // namespace

std::string CampaignMissionFile(int index) { return Numbered("Mission", index); }
std::string CampaignMapFile(int index) { return Numbered("Map", index); }

std::vector<BuildStep> BattleDataBuildSteps() {
    return {
        {"battle scenery", &BuildScenery},
        {"map-object models", &BuildMapObjectModels},
        {"map data", &BuildMaps},
        {"mission data", &BuildMissions},
    };
}

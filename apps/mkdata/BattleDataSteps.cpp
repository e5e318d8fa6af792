/*
 * Builds the battle files of the campaign and network missions below the output folder, as four
 * steps that BattleDataBuildSteps hands to the caller. Scenery and models are written straight to
 * file system paths, while map and mission data are filled in memory and saved through the game's
 * own classes under game paths. Each step stops at its first failure and leaves the files already
 * written.
 */
#include "apps/mkdata/BattleDataSteps.h"

#include "apps/mkdata/BattleMaps.h"
#include "apps/mkdata/Battlefields.h"
#include "apps/mkdata/ModelSteps.h"
#include "apps/mkdata/WorldSteps.h"
#include "game/battle/MapData.h"
#include "game/battle/MissionData.h"
#include "platform/files/GamePath.h"

#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// FillFieldMap stores this same folder in the map data as a game path, so the two must change
// together.
fs::path MapFolderPath(const BuildContext& context, int index) {
    return context.out / "Data" / "Map" / CampaignField(index).folder;
}

bool BuildScenery(const BuildContext& context) {
    for (int index = 0; index < kCampaignMissions; ++index) {
        if (!WriteMapScenery(MapFolderPath(context, index), kBattleMapSide, CampaignField(index).terrain)) return false;
    }
    return true;
}

bool WriteMapObjectModels(const fs::path& folder) {
    for (const MapObjectShape& shape : MapObjectShapes()) {
        BoxModelDesc intact{shape.frame, shape.width, shape.height, shape.depth, shape.colour, {}};
        if (!WriteBoxModel(folder / shape.file, intact)) {
            return false;
        }
        // A destructible shape gets a second model with the same frame, width and depth but 30% of
        // the height: the 10 unit high Warehouse.yxf is joined by a 3 unit high Warehouse_B.yxf.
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

// The map-object list, which the list steps write into the first field, goes into every field.
bool CopyMapObjectList(const BuildContext& context, int index) {
    const fs::path name = "マップオブジェクトリスト.txt";
    const fs::path from = MapFolderPath(context, 0) / "MapObject" / name;
    const fs::path to = MapFolderPath(context, index) / "MapObject" / name;
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    // For the first field both paths are the same, and copying a file onto itself would be an
    // error. A missing list therefore shows up only when the next field is copied.
    if (!ec && from != to) fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) std::fprintf(stderr, "mkdata: cannot copy %s: %s\n", from.c_str(), ec.message().c_str());
    return !ec;
}

bool BuildMapObjectModels(const BuildContext& context) {
    for (int index = 0; index < kCampaignMissions; ++index) {
        // The copy comes first because it also creates the MapObject folder that the models go
        // into.
        if (!CopyMapObjectList(context, index) || !WriteMapObjectModels(MapFolderPath(context, index) / "MapObject"))
            return false;
    }
    return true;
}

// Writes `count` files of one kind through the project's writer.
template <class Data, class Fill, class Name, class Write>
bool WriteMissionFiles(const BuildContext& context, int count, Fill fill, Name name, Write write) {
    std::error_code ec;
    fs::create_directories(context.out / "Data" / "Mission", ec);
    // The paths below are relative game paths, so the program folder has to be the output folder
    // before a writer runs. It stays set afterwards.
    platform::SetProgramFolder(context.out);
    for (int index = 0; index < count; ++index) {
        // A new object for each file, so nothing carries over from the mission before.
        Data data;
        const std::string path = "Data\\Mission\\" + name(index);
        // A folder that could not be made is reported here, with the first file's name. A failed
        // fill skips the write.
        if (ec || !fill(index, data) || !write(data, path.c_str())) {
            std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

// The two classes name their save methods differently; these wrappers give WriteMissionFiles one
// form to call.
bool WriteMap(CMapData& map, const char* path) { return map.WriteTo(path); }
bool WriteMission(CMissionData& mission, const char* path) { return mission.Save(path); }

bool BuildMaps(const BuildContext& context) {
    return WriteMissionFiles<CMapData>(context, kCampaignMissions, &FillCampaignMap, &CampaignMapFile, &WriteMap) &&
           WriteMissionFiles<CMapData>(context, kNetworkMissions, &FillNetworkMap, &NetworkMapFile, &WriteMap);
}

bool BuildMissions(const BuildContext& context) {
    return WriteMissionFiles<CMissionData>(context, kCampaignMissions, &FillCampaignMission, &CampaignMissionFile,
                                           &WriteMission) &&
           WriteMissionFiles<CMissionData>(context, kNetworkMissions, &FillNetworkMission, &NetworkMissionFile,
                                           &WriteMission);
}

// With the prefix "Map", index 0 gives Map01.dat, 9 gives Map10.dat and 10 gives Map00.dat.
// FillCampaignMap numbers the map's title by the same rule.
std::string Numbered(const char* prefix, int index) {
    char name[32];
    // The mission list gives index 10, the first campaign mission, the number 00.
    std::snprintf(name, sizeof name, "%s%02d.dat", prefix, index == 10 ? 0 : index + 1);
    return name;
}

}  // namespace

std::string CampaignMissionFile(int index) { return Numbered("Mission", index); }
std::string CampaignMapFile(int index) { return Numbered("Map", index); }

// The map-object list must already be in the first field's folder when the models step runs, since
// that step copies it to the others.
std::vector<BuildStep> BattleDataBuildSteps() {
    return {
        {"battle scenery", &BuildScenery},
        {"map-object models", &BuildMapObjectModels},
        {"map data", &BuildMaps},
        {"mission data", &BuildMissions},
    };
}

// maptool: loads a battle map without a window and prints it.
//   maptool [-f GAME_FOLDER] MISSION_INDEX   the map of a campaign entry of the mission list
//   maptool [-f GAME_FOLDER] -m MAP_FILE     a map data file (a game path, e.g. Data\Mission\Map01.dat)
// The game folder (the program folder) defaults to the current folder. Nothing opens a window: the data files'
// error messages go to standard error.
#include "apps/common/DataLoaded.h"
#include "apps/common/ReportOutput.h"
#include "apps/common/ShownText.h"
#include "apps/common/ToolInputs.h"
#include "apps/common/ToolOptions.h"
#include "apps/maptool/MapReport.h"
#include "game/battle/BattleMap.h"
#include "game/battle/MapData.h"
#include "game/data/MissionList.h"
#include "platform/dialog/MessageBox.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kUsage = "usage: maptool [-f GAME_FOLDER] MISSION_INDEX | -m MAP_FILE\n";

// The problem, then the usage, on standard error.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "maptool: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return 2;
}

// The map data file named by entry `index` of the mission list's first section.
bool MapFileOfMission(int index, std::string& mapFile) {
    CMissionList missions;
    std::string list = std::string("Data\\Mission\\") + SJIS("ミッションリスト.dat");
    if (!missions.Load(list.c_str())) {
        std::fprintf(stderr, "maptool: the mission list Data/Mission/ミッションリスト.dat in %s does not load\n",
                     ShownText(platform::GetProgramFolder().native()).c_str());
        return false;
    }
    const MissionListRecord* record = missions.GetData({0, index});
    if (!record) {
        std::fprintf(stderr, "maptool: the mission list has no entry %d\n", index);
        return false;
    }
    mapFile = std::string("Data\\Mission\\") + record->MapFile;
    return true;
}

// A mission index: a whole non-negative number.
bool ReadIndex(const char* text, int& index) {
    const std::optional<int> read = ReadToolNumber("maptool", "mission index", text, 0, INT_MAX);
    index = read.value_or(0);
    return read.has_value();
}

}  // namespace

int main(int argc, char** argv) {
    FailOnLostReport("maptool");
    // A negative mission index is a number to refuse, not an option.
    if (const std::optional<int> end = CheckToolOptions(argc, argv, kUsage, {{"-f", true}, {"-m", true}}, true))
        return *end;
    // The data files' error boxes are said on standard error alone.
    platform::SendMessageBoxesToStandardError();
    std::string mapFile;
    std::string mapName;  // as given, for the messages
    const char* mission = nullptr;
    std::filesystem::path folder = std::filesystem::current_path();
    for (int i = 1; i < argc; ++i) {
        const bool option = std::strcmp(argv[i], "-f") == 0 || std::strcmp(argv[i], "-m") == 0;
        if (option && i + 1 == argc) return Usage(std::string(argv[i]) + " needs a value");
        if (std::strcmp(argv[i], "-f") == 0) {
            folder = argv[++i];
        } else if (std::strcmp(argv[i], "-m") == 0) {
            mapName = argv[++i];
            mapFile = platform::Utf8ToCp932(mapName);
        } else if (!mission) {
            mission = argv[i];
        } else {
            return Usage("unexpected argument " + ShownText(argv[i]));
        }
    }
    if (mapFile.empty() && !mission) return Usage("no MISSION_INDEX or -m MAP_FILE given");
    if (!mapFile.empty() && mission) return Usage("a MISSION_INDEX and -m MAP_FILE exclude each other");
    int index = 0;
    if (mission && !ReadIndex(mission, index)) return 2;
    if (!GameFolderExists("maptool", folder)) return 1;
    platform::SetProgramFolder(folder);
    if (mission && !MapFileOfMission(index, mapFile)) return 1;
    if (mission) mapName = platform::Cp932ToUtf8(mapFile);
    if (NameTooLong(mapName)) {
        std::fprintf(stderr, "maptool: the map data file %s cannot be used: the name is too long\n",
                     ShownText(mapName).c_str());
        return 1;
    }
    if (!platform::ResolveGamePath(mapFile, platform::PathUse::Read)) {
        std::fprintf(stderr, "maptool: there is no map data file %s in %s\n", ShownText(mapName).c_str(),
                     ShownText(folder.native()).c_str());
        return 1;
    }

    CMapData data;
    if (!data.Read(mapFile.c_str())) {
        std::fprintf(stderr, "maptool: the map data file %s does not load\n", ShownText(mapName).c_str());
        return 1;
    }
    CBattleMap map(nullptr, nullptr, ".");  // the game's text for the program folder
    if (!map.Load(data, false)) {
        std::fprintf(stderr, "maptool: the map data file %s does not load: its terrain does not load\n",
                     ShownText(mapName).c_str());
        return 1;
    }
    if (!map.FitsGrid(data)) {
        std::fprintf(stderr, "maptool: the cells of the map data file %s do not fit its terrain\n",
                     ShownText(mapName).c_str());
        return 1;
    }
    if (!GameDataLoaded("maptool", folder)) return 1;
    PrintMapReport(stdout, map, data);
    return 0;
}

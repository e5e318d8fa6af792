// A map-object list whose trees are counted far past its text still gives the battle every
// other object: the sample's second map with its trees counted 2000 places what it placed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/battle/BattleMap.h"
#include "game/battle/MissionMgr.h"
#include "tests/game/battle/SampleGameFolder.h"

namespace {

namespace fs = std::filesystem;

class MapObjectCountBattleTest : public sample_game::SampleGameFolder {
protected:
    void SetUp() override {
        SampleGameFolder::SetUp();
        for (const char* file : {"Map01.dat", "Mission01.dat"})
            fs::copy(sample_game::kSample / "Data" / "Mission" / file, temp.Path() / "Data" / "Mission" / file);
        WriteMissionList({{"Mission01.dat", "Map01.dat"}});
        // Data/Map/Field01/MapObject of its own, the rest linked to the sample's.
        const fs::path map = temp.Path() / "Data" / "Map";
        fs::remove(map);
        LinkAllBut(sample_game::kSample / "Data" / "Map", map, "Field01");
        LinkAllBut(sample_game::kSample / "Data" / "Map" / "Field01", map / "Field01", "MapObject");
        LinkAllBut(sample_game::kSample / "Data" / "Map" / "Field01" / "MapObject", map / "Field01" / "MapObject", kList);
        list = CTempFolder::Read(sample_game::kSample / "Data" / "Map" / "Field01" / "MapObject" / kList);
    }

    // A folder whose entries are links to those of `from`, but for `own`.
    static void LinkAllBut(const fs::path& from, const fs::path& to, const std::string& own) {
        fs::create_directories(to / (own.find('.') == std::string::npos ? own : ""));
        for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
            if (entry.path().filename() == own) continue;
            if (entry.is_directory()) fs::create_directory_symlink(entry.path(), to / entry.path().filename());
            else fs::create_symlink(entry.path(), to / entry.path().filename());
        }
    }

    int32_t MapObjects(const std::string& text) {
        temp.Write(fs::path("Data") / "Map" / "Field01" / "MapObject" / kList, text);
        CMissionMgr manager(nullptr, nullptr, nullptr, ".");
        EXPECT_NE(manager.BuildMission(0, 0, nullptr), nullptr);
        return manager.GetMap() ? manager.GetMap()->GetMapObjectCount() : -1;
    }

    const std::string kList = "マップオブジェクトリスト.txt";
    std::string list;
};

TEST_F(MapObjectCountBattleTest, TreesCountedPastTheTextKeepTheOtherObjects) {
    const std::string trees = platform::Utf8ToCp932("＜木オブジェクト＞\n総数 : 2\n");
    const size_t at = list.find(trees);
    ASSERT_NE(at, std::string::npos);
    const int32_t sample = MapObjects(list);
    EXPECT_GT(sample, 0);
    std::string counted = list;
    counted.replace(at, trees.size(), platform::Utf8ToCp932("＜木オブジェクト＞\n総数 : 2000\n"));
    EXPECT_EQ(MapObjects(counted), sample);
}

}  // namespace

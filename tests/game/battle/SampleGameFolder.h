#pragma once
// A program folder whose Data is the sample game's, except for a Mission folder of the
// test's own: the sample's first mission and map files, a mission list the test writes and
// whatever mission and map files it adds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/data/MissionList.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace sample_game {

const std::filesystem::path kSample = GM_SAMPLE_GAME_DIR;

class SampleGameFolder : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path data = temp.Path() / "Data";
        fs::create_directories(data / "Mission");
        for (const fs::directory_entry& entry : fs::directory_iterator(kSample / "Data")) {
            if (entry.path().filename() != "Mission") fs::create_directory_symlink(entry.path(), data / entry.path().filename());
        }
        for (const char* file : {"Map00.dat", "Mission00.dat"}) {
            fs::copy(kSample / "Data" / "Mission" / file, data / "Mission" / file);
        }
        platform::SetProgramFolder(temp.Path());
    }
    void TearDown() override { platform::SetProgramFolder({}); }

    // The single-play section of the mission list: one entry per {mission file, map file}.
    void WriteMissionList(const std::vector<std::pair<std::string, std::string>>& entries) {
        std::string list = "ミッションリスト\n\n＜シングル＞\n総数 : " + std::to_string(entries.size()) + "\n\n";
        int n = 0;
        for (const auto& [mission, map] : entries) {
            list += "(" + std::to_string(++n) + ")Entry\nミッションデータファイル名 : " + mission +
                    "\nマップデータファイル名 : " + map + "\nブリーフィングデータファイル名 : B.dat\n\n";
        }
        list += "＜マルチ 協力＞\n総数 : 0\n\n＜マルチ 対戦＞\n総数 : 0\n";
        temp.Write("Data/Mission/list.txt", platform::Utf8ToCp932(list));
        CMissionList missions;
        ASSERT_TRUE(missions.Load("Data\\Mission\\list.txt"));
        ASSERT_TRUE(missions.Save(platform::Utf8ToCp932("Data\\Mission\\ミッションリスト.dat").c_str()));
    }

    std::string Read(const char* relative) const { return CTempFolder::Read(temp.Path() / relative); }

    CTempFolder temp;
};

}  // namespace sample_game

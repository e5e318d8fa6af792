// A cell grid a map data file holds must fit its terrain, and its blocks must be whole: a
// damaged one of any kind gives no battle and a message naming the file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/DebugLog.h"
#include "game/battle/MapData.h"
#include "game/battle/MissionMgr.h"
#include "tests/game/battle/SampleGameFolder.h"

using namespace sample_game;

namespace {

// Collects what the debug log writes during a test so that the messages can be searched for file
// names.
class DamagedMapFileTest : public SampleGameFolder {
protected:
    void SetUp() override {
        SampleGameFolder::SetUp();
        DebugLog.SetSink([this](const std::string& line) { log += line; });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture. It is removed before the fixture goes away, or
        // a later log line would write into a destroyed string.
        DebugLog.SetSink(nullptr);
        SampleGameFolder::TearDown();
    }
    std::string log;
};

TEST_F(DamagedMapFileTest, EveryKindIsRefusedWithAMessageNamingTheFile) {
    const std::string good = Read("Data/Mission/Map00.dat");
    CMapData sample;
    ASSERT_TRUE(sample.Decode(good));
    ASSERT_GT(sample.GetSectorCount(), 0);
    ASSERT_FALSE(sample.Walls().empty()) << "the sample map has walls for the wall cases";
    // Builds a map that decodes without complaint but whose grid has another size than the
    // sample's, so only the comparison with the terrain can refuse it. A 512-wide sample gives 256
    // and 768.
    auto regrid = [&](int32_t side) {
        CMapData map = sample;
        map.SetGrid(side, side);  // consistent in itself, with empty sector lists
        return map.Encode();
    };
    const struct {
        const char* file;
        std::function<std::string()> bytes;
    } cases[] = {
        {"GridHalf.dat", [&] { return regrid(sample.GetWidth() / 2); }},
        {"GridLarger.dat", [&] { return regrid(sample.GetWidth() == 1024 ? 768 : sample.GetWidth() + 256); }},
        {"Shorter.dat", [&] { return good.substr(0, good.size() - 4); }},
        {"Empty.dat", [] { return std::string(); }},
    };
    // The position of a pair in this list is the mission number that BuildMission is given later.
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& c : cases) {
        temp.Write(std::string("Data/Mission/") + c.file, c.bytes());
        entries.push_back({"Mission00.dat", c.file});
    }
    // This file is never written, which covers a map that cannot be opened.
    entries.push_back({"Mission00.dat", "Missing.dat"});
    entries.push_back({"Mission00.dat", "Map00.dat"});
    WriteMissionList(entries);

    CMissionMgr manager(nullptr, nullptr, nullptr, ".");
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        const std::string& file = entries[i].second;
        SCOPED_TRACE(file);
        // Without this, a message left from an earlier case would stay in the log during the next
        // one.
        log.clear();
        EXPECT_EQ(manager.BuildMission(0, int32_t(i), nullptr), nullptr);
        EXPECT_NE(log.find(file), std::string::npos) << "message: " << log;
    }
    // The same mission file and manager succeed with the undamaged map, so the refusals above came
    // from the maps and did not leave the manager unable to build.
    EXPECT_NE(manager.BuildMission(0, int32_t(entries.size() - 1), nullptr), nullptr) << "the good map";
}

}  // namespace

// Mission data files and camera replays are read from their start by their counts: a file
// longer than the most that is read loads what its start holds, and what follows is ignored.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/battle/BattleCamera.h"
#include "game/battle/MissionData.h"
#include "tests/game/battle/SampleGameFolder.h"

using namespace sample_game;

namespace {

constexpr size_t kMissionCap = 16u << 20;
constexpr size_t kCameraCap = 4 + 1000000 * kCameraRecordBytes;

class BattleFileStartTest : public SampleGameFolder {
protected:
    // The bytes, then zeros up to size (a sparse tail: the file is long without being written).
    void WriteLong(const std::string& name, const std::string& bytes, size_t size) {
        temp.Write(name, bytes);
        std::filesystem::resize_file(temp.Path() / name, std::max(size, bytes.size()));
    }
};

TEST_F(BattleFileStartTest, ALongerFileLoadsWhatItsStartHolds) {
    CMissionData sample;
    ASSERT_TRUE(sample.Read(".\\Data\\Mission\\Mission00.dat"));
    ASSERT_GT(sample.GetSquadCount(), 0);
    const std::string mission = sample.Encode();
    CameraRecord record{};
    record.frame = 7;
    record.mode = 2;
    record.yaw = 1234;
    const std::string camera = CBattleCamera::EncodeReplay({record, record});

    const size_t sizes[] = {0, 4096, kCameraCap + 1, kMissionCap + 1};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        WriteLong("Data/Mission/Long.dat", mission, size);
        CMissionData read;
        ASSERT_TRUE(read.Read(".\\Data\\Mission\\Long.dat"));
        EXPECT_EQ(read.Encode(), mission);

        WriteLong("CameraReplay.dat", camera, size);
        CBattleCamera player(nullptr, nullptr);
        ASSERT_TRUE(player.ReadCameraReplay(".\\CameraReplay.dat"));
        ASSERT_EQ(player.GetCapacity(), 2);
        EXPECT_EQ(player.GetRecords()[1].frame, 7);
        EXPECT_EQ(player.GetRecords()[1].yaw, 1234);
    }
    // A mission file cut inside its squads still fails.
    WriteLong("Data/Mission/Short.dat", mission.substr(0, mission.size() / 2), 0);
    CMissionData cut;
    EXPECT_FALSE(cut.Read(".\\Data\\Mission\\Short.dat"));
}

}  // namespace

// battlerun on a sample mission whose enemy squads are tanks, tracked and anti-aircraft
// vehicles and AI trucks: the battle runs headless to its end of steps, twice to the same
// checksum.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace {

std::string Checksum(const std::string& output) {
    const size_t at = output.find("\nchecksum ");
    return at == std::string::npos ? std::string() : output.substr(at + 10, 16);
}

}  // namespace

TEST(AiVehicleBattleRun, AMissionWithEnemyVehiclesRunsHeadlessToTheSameChecksum) {
    CTempFolder temp;
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(GM_SAMPLE_GAME_DIR) / "Data")) << "no sample game";
    std::filesystem::copy(std::filesystem::path(GM_SAMPLE_GAME_DIR) / "Data", temp.Path() / "Data",
                          std::filesystem::copy_options::recursive);
    const std::string command =
        "'" BATTLERUN_EXE "' --data '" + temp.Path().string() + "' --mission 0:4 --steps 900";
    const ToolRun first = RunToolCommand(command);
    const ToolRun second = RunToolCommand(command);
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(Checksum(first.output).size(), 16u) << first.output;
    EXPECT_EQ(Checksum(first.output), Checksum(second.output));
}

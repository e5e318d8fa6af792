/*
 * Gives each test its own game folder inside a temporary one and runs the tool there with SDL's
 * offscreen video driver.
 */
#pragma once
// Fixture for tests that run battlerun: a copy of the sample game for each run's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

class BattleRunCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body.
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(GM_SAMPLE_GAME_DIR) / "Data")) << "no sample game";
        std::filesystem::create_directories(temp_.Path() / "game");
        std::filesystem::copy(std::filesystem::path(GM_SAMPLE_GAME_DIR) / "Data", temp_.Path() / "game" / "Data", std::filesystem::copy_options::recursive);
    }
    // The arguments reach the shell as written, so callers quote their paths.
    ToolRun Run(const std::string& arguments) {
        return RunToolCommand("SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 '" BATTLERUN_EXE "' --data '" +
                              (temp_.Path() / "game").string() + "' " + arguments);
    }
    // Only builds the path, beside the game folder; the run writes the file.
    std::filesystem::path Shot(const char* name) const { return temp_.Path() / name; }

    CTempFolder temp_;
};


#pragma once
// battlerun on a copy of the sample game, so that runs write their replay files apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

inline std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

class BattleRunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(GM_SAMPLE_GAME_DIR) / "Data")) << "no sample game";
        std::filesystem::create_directories(temp_.Path() / "game");
        std::filesystem::copy(std::filesystem::path(GM_SAMPLE_GAME_DIR) / "Data", temp_.Path() / "game" / "Data",
                              std::filesystem::copy_options::recursive);
    }

    // The run's standard output, with its standard error too when asked.
    ToolRun Run(const std::string& arguments, bool withErrors = false) {
        const std::string command = std::string("'" BATTLERUN_EXE "' --data ") + Quoted(temp_.Path() / "game") + " " + arguments;
        return RunToolCommand(withErrors ? "(" + command + " 2>&1)" : command);
    }

    // What follows "KEY " on the output's line that starts with it.
    static std::string Line(const std::string& output, const std::string& key) {
        const size_t at = output.find("\n" + key + " ");
        const size_t start = at == std::string::npos ? (output.rfind(key + " ", 0) == 0 ? 0 : std::string::npos) : at + 1;
        if (start == std::string::npos) return {};
        return output.substr(start + key.size() + 1, output.find('\n', start) - start - key.size() - 1);
    }

    CTempFolder temp_;
};

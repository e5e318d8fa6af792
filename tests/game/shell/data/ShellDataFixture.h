/*
 * Sets the process-wide program folder to a temporary one before a test and clears it afterwards,
 * so no test sees another's files. A derived fixture that overrides SetUp must call this one
 * first, since paths given to the game code resolve only after it.
 */
#pragma once
// A program folder of its own for each test: the game's paths ("." + "\...") resolve inside it.
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class ShellDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.Path().empty());
        platform::SetProgramFolder(temp_.Path());
    }
    void TearDown() override { platform::SetProgramFolder({}); }

    std::filesystem::path File(const std::string& name) const { return temp_.Path() / name; }
    std::string ReadFile(const std::string& name) const { return CTempFolder::Read(File(name)); }
    void WriteFile(const std::string& name, const std::string& bytes) const { temp_.Write(name, bytes); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

    CTempFolder temp_;
};

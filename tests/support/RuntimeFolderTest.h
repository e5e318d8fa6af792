#pragma once
// Fixture for tests of the single-instance lock: each test gets a private runtime folder
// (XDG_RUNTIME_DIR), removed afterwards.
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class RuntimeFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.Path().empty());
        folder_ = temp_.Path().string();
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }

    CTempFolder temp_;
    std::string folder_;
};

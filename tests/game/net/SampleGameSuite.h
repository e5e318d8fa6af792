#pragma once
// The suite of tests whose battles play the sample game without a window: its folder (the
// test's GM_SAMPLE_GAME_DIR), the math tables and a drawing backend that draws nothing.
#include <gtest/gtest.h>

#include "engine/core/MathTable.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/NullBackend.h"

class SampleGameSuite : public testing::Test {
protected:
    static void SetUpTestSuite() {
        platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
        InitMathTables();
        gfx::NullBackend::Install();
    }
    static void TearDownTestSuite() { platform::SetProgramFolder({}); }
};

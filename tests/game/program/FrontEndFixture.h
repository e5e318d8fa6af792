#pragma once
// A program folder holding the sample Data that mkdata builds, a render context on the
// OpenGL device of a hidden window and a sound context on a loopback device: what the menus
// run on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/InputBlocks.h"
#include "engine/core/Y3DSoundContext.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/support/TempFolder.h"

class FrontEndFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A mouse block with the cursor at (x, y) and button 0 held or not; changed marks a press
    // or release of this frame.
    static MouseBlock Mouse(int32_t x, int32_t y, bool held = false, bool changed = false);

    CTempFolder temp_;
    std::unique_ptr<ContextFixture> render_;
    std::unique_ptr<CY3DSoundContext> sound_;
};

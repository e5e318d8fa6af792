// renderdemo's exit codes: the skip code for a missing display only.
#include <gtest/gtest.h>

#include "tests/apps/renderdemo/RenderDemoRun.h"
#include "tests/support/TempFolder.h"

// Only a missing display may skip the sprite-scene test: every other failure is one.
TEST(RenderDemo, OnlyAMissingDisplayExitsWithTheSkipCode) {
    EXPECT_EQ(RunRenderDemo("--shot x.bmp", "SDL_VIDEODRIVER=no-such-driver"), kExitNoDisplay);
    EXPECT_EQ(RunRenderDemo("--scene cubes --shot x.bmp"), 2);
    CTempFolder folder;
    const int status = RunRenderDemo("--shot " + (folder.Path() / "missing" / "x.bmp").string());
    if (status == kExitNoDisplay) GTEST_SKIP() << "no OpenGL display";
    EXPECT_EQ(status, 1) << "a shot that cannot be written";
}

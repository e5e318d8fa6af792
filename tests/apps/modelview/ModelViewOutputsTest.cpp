// modelview's picture: only a plain file is replaced, a failed write leaves nothing, and no
// line tells of a picture that was not written.
#include "tests/apps/modelview/BobbingBox.h"
#include "tests/apps/refusals/ToolInFolder.h"
#include "tests/support/OutputTargets.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace fs = std::filesystem;

namespace {

TEST(ModelViewOutputs, RefusesWhatIsNoPlainFileAndSaysNoSuccessAfterAFailedPicture) {
    COutputTargets targets;
    WriteBobbingBox(targets.Path() / "a.yxf");
    const std::string folder = targets.Path().string();
    for (const COutputTargets::Target& target : targets.Targets()) {
        if (!target.made) {
            std::printf("skipped (needs root): %s\n", target.kind);
            continue;
        }
        SCOPED_TRACE(target.kind);
        const std::string name = fs::relative(target.path, targets.Path()).string();
        const ToolRun run = RunToolIn(folder, MODELVIEW_EXE, "a.yxf --shot " + name, "SDL_VIDEODRIVER=offscreen");
        if (run.status == 77) GTEST_SKIP() << "no OpenGL display";
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "modelview: cannot write " + name + (target.why ? std::string(": ") + target.why : "") + "\n");
        EXPECT_TRUE(targets.Untouched());
    }
    // The nearest ordinary case: a plain file is replaced, and the success line follows.
    fs::copy_file(targets.Path() / "a.yxf", targets.Path() / "plain.bmp");
    const ToolRun run = RunToolIn(folder, MODELVIEW_EXE, "a.yxf --shot plain.bmp", "SDL_VIDEODRIVER=offscreen");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "plain.bmp: animation time 10.0\n");
    EXPECT_EQ(fs::file_size(targets.Path() / "plain.bmp"), 54u + 800 * 600 * 3);
}

}  // namespace

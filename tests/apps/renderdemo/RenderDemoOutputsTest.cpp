// renderdemo's picture: only a plain file is replaced, a failed write leaves nothing and is
// said in one line naming the picture, a name that is not UTF-8 is kept as given (and shown
// escaped), and without a screen it ends with the skip code.
#include "tests/apps/refusals/ToolInFolder.h"
#include "tests/support/OutputTargets.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace fs = std::filesystem;

namespace {

constexpr const char* kOffscreen = "SDL_VIDEODRIVER=offscreen";

TEST(RenderDemoOutputs, RefusesWhatIsNoPlainFileAndLeavesNothingOnAFullDisk) {
    COutputTargets targets;
    const std::string folder = targets.Path().string();
    struct Case {
        std::string shot;
        bool made;
        std::string said;  // the whole output
    };
    std::vector<Case> cases = {
        {"''", true, "renderdemo: cannot write : it names no file\n"},
        {"missing/a.bmp", true, "renderdemo: cannot write missing/a.bmp: the folder missing does not exist\n"},
        {"fifo/a.bmp", true, "renderdemo: cannot write fifo/a.bmp: the folder fifo is not a folder\n"},
        {std::string(5000, 'n') + ".bmp", true, "renderdemo: cannot write " + std::string(5000, 'n') + ".bmp: the name is too long\n"},
    };
    for (const COutputTargets::Target& target : targets.Targets()) {
        const std::string name = fs::relative(target.path, targets.Path()).string();
        cases.push_back({name, target.made,
                         "renderdemo: cannot write " + name + (target.why ? std::string(": ") + target.why : "") + "\n"});
    }
    for (const Case& c : cases) {
        if (!c.made) {
            std::printf("skipped (needs root): %s\n", c.shot.c_str());
            continue;
        }
        SCOPED_TRACE(c.shot.substr(0, 40));
        const ToolRun run = RunToolIn(folder, RENDERDEMO_EXE, "--shot " + c.shot, kOffscreen);
        if (run.status == 77) GTEST_SKIP() << "no OpenGL display";
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, c.said);
        EXPECT_TRUE(targets.Untouched());
    }
    // The nearest ordinary case: a plain file is replaced.
    const ToolRun run = RunToolIn(folder, RENDERDEMO_EXE, "--shot plain.bmp", kOffscreen);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(fs::file_size(targets.Path() / "plain.bmp"), 54u + 800 * 600 * 3);
}

TEST(RenderDemoOutputs, KeepsANameThatIsNotUtf8AndShowsItEscaped) {
    CTempFolder folder;
    const ToolRun run = RunToolIn(folder.Path().string(), RENDERDEMO_EXE, "--shot '\xff\xfemp.bmp'", kOffscreen);
    if (run.status == 77) GTEST_SKIP() << "no OpenGL display";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "\\xFF\\xFEmp.bmp\n");
    EXPECT_TRUE(fs::is_regular_file(folder.Path() / "\xff\xfemp.bmp"));
    EXPECT_FALSE(fs::exists(folder.Path() / "?mp.bmp"));
}

TEST(RenderDemoOutputs, WithoutAScreenEndsWithTheSkipCodeAndWritesNothing) {
    CTempFolder folder;
    const ToolRun run = RunToolIn(folder.Path().string(), RENDERDEMO_EXE, "--shot a.bmp",
                                  "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(run.status, 77);
    EXPECT_EQ(run.output, "renderdemo: no OpenGL window\n");
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}

}  // namespace

// battlerun's outputs (the pictures, the record and the pilot's script) replace only a plain
// file: a device or a pipe is refused before the run, and a full file system fails the run
// without leaving a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/apps/battlerun/BattleRunCopy.h"
#include "tests/support/OutputTargets.h"

namespace {

namespace fs = std::filesystem;

class BattleRunTargetsTest : public BattleRunCopyTest {};

TEST_F(BattleRunTargetsTest, EveryOutputRefusesWhatIsNoPlainFileAndLeavesNothingOnAFullDisk) {
    COutputTargets targets;
    temp_.Write("plan.txt", "wait 5\n");
    const std::string plan = "--autopilot '" + (temp_.Path() / "plan.txt").string() + "'";
    const std::string ordinary = "'" + (temp_.Path() / "ordinary.bmp").string() + "'";
    // Each output with TARGET standing for the target; the others of a row go to plain files.
    const std::string options[] = {"--shot TARGET", "--shot " + ordinary + " --bare-shot TARGET", "--record TARGET",
                                   plan + " --pilot-out TARGET"};
    for (const COutputTargets::Target& target : targets.Targets()) {
        if (!target.made) {
            std::printf("skipped (needs root): %s\n", target.kind);
            continue;
        }
        for (const std::string& option : options) {
            const std::string arguments = "--steps 5 " + option.substr(0, option.find("TARGET")) + "'" +
                                          target.path.string() + "'";
            SCOPED_TRACE(std::string(target.kind) + ": " + arguments);
            const ToolRun run = Run(arguments);
            if (run.status == 77) GTEST_SKIP() << "no OpenGL display";
            EXPECT_EQ(run.status, 1) << run.output;
            EXPECT_TRUE(targets.Untouched());
        }
    }
    // The nearest ordinary case: plain files are written.
    const ToolRun run = Run("--steps 5 " + plan + " --pilot-out '" + (targets.Path() / "pilot.txt").string() +
                            "' --record '" + (targets.Path() / "r.dat").string() + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_regular_file(targets.Path() / "pilot.txt"));
    EXPECT_GT(fs::file_size(targets.Path() / "r.dat"), 0u);
}

}  // namespace

// battlerun --window ends its output as a run without a window begins it: the steps, frame, end
// state, end step and whether the player withdrew, so that a withdrawal shows in a window too.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/apps/battlerun/BattleRunCopy.h"

namespace {

class BattleRunWindowEndTest : public BattleRunCopyTest {};

// The lines of output from the one starting "steps " to the one starting "withdrawn ".
std::string EndLines(const std::string& output) {
    const size_t from = output.find("steps ");
    const size_t withdrawn = output.find("withdrawn ", from == std::string::npos ? 0 : from);
    if (from == std::string::npos || withdrawn == std::string::npos) return {};
    return output.substr(from, output.find('\n', withdrawn) + 1 - from);
}

TEST_F(BattleRunWindowEndTest, AWindowRunPrintsTheEndStepAndTheWithdrawal) {
    temp_.Write("quit.txt", "20 ctrl q\n");
    const std::string record = (temp_.Path() / "quit.rec").string();
    const ToolRun headless = Run("--steps 60 --input '" + (temp_.Path() / "quit.txt").string() + "' --record '" + record + "'");
    ASSERT_EQ(headless.status, 0) << headless.output;
    const std::string expected = EndLines(headless.output);
    ASSERT_NE(expected.find("\nwithdrawn yes\n"), std::string::npos) << headless.output;
    ASSERT_NE(expected.find("\nend step 20\n"), std::string::npos) << headless.output;

    const struct Case {
        const char* name;
        std::string arguments;
        std::string lines;
    } cases[] = {
        {"the recorded withdrawal", "--window --steps 60 --replay '" + record + "'", expected},
        {"no withdrawal", "--window --steps 10", "steps 10\nframe 10\nend state 0 (running)\nend step -\nwithdrawn no\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun window = Run(c.arguments);
        if (window.status == 77) GTEST_SKIP() << "no OpenGL display";
        EXPECT_EQ(window.status, 0) << window.output;
        EXPECT_EQ(EndLines(window.output), c.lines) << window.output;
        EXPECT_NE(window.output.find("\nchecksum "), std::string::npos) << window.output;
    }
}

}  // namespace

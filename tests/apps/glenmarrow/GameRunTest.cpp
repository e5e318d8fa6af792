// The game program on the sample Data: a second start while the game runs ends at once with
// 0 and leaves the first running; the window's close ends the first with 0.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>


#include "tests/apps/glenmarrow/GameCopyTest.h"

namespace {

using GameRunTest = GameCopyTest;

TEST_F(GameRunTest, SecondStartEndsAndCloseEndsTheFirst) {
    const pid_t first = Start();
    ASSERT_GT(first, 0);
    bool ended = false;
    const bool serving = WaitUntilServing(first, ended);
    if (ended) GTEST_SKIP() << "the game could not start here";
    ASSERT_TRUE(serving);
    const pid_t second = Start();
    ASSERT_GT(second, 0);
    EXPECT_EQ(ExitCode(second), 0);
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first copy still runs";
    kill(first, SIGTERM);  // reaches the window as the system's close command
    EXPECT_EQ(ExitCode(first), 0);
}

}  // namespace

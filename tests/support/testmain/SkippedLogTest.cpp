// A test program run as one CTest test passes whatever it skipped: with GM_TEST_SKIPPED_LOG,
// the shared test main adds each skipped case, with its reason, to that file for CI to list.
#include <gtest/gtest.h>

#include "support/TempFolder.h"
#include "support/ToolRun.h"

namespace {

TEST(SkippedLog, ListsEverySkippedCaseWithItsReasonAfterWhatWasThere) {
    CTempFolder temp;
    const std::string log = temp.Write("skipped.txt", "earlier line\n").string();
    const ToolRun run = RunToolCommand("GM_TEST_SKIPPED_LOG='" + log + "' '" SKIPPING_CASES_EXE "'");
    EXPECT_EQ(run.status, 0) << "skipped cases fail no program";
    EXPECT_EQ(CTempFolder::Read(log),
              "earlier line\n"
              "skipping_cases Cases.SkipsWithAReason: no display\n"
              "skipping_cases Cases.SkipsWithAReasonOverTwoLines: first line second line\n"
              "skipping_cases Cases.SkipsWithoutAReason: (no reason given)\n");
}

}  // namespace

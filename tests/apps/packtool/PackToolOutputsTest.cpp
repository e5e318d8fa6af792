// packtool's outputs: only a plain file is replaced, a failed write leaves nothing, and a pack
// never holds two entries of one name.
#include "tests/apps/refusals/ToolInFolder.h"
#include "tests/support/OutputTargets.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace fs = std::filesystem;

namespace {

// Tries both writing commands on each kind of target that could be made here. The inputs lie in a
// folder of their own, so packing them cannot disturb what Untouched compares.
TEST(PacktoolOutputs, ExtractAndCreateRefuseWhatIsNoPlainFileAndLeaveNothingOnAFullDisk) {
    COutputTargets targets;
    CTempFolder inputs;
    inputs.Write("a.txt", "entry a");
    // This pack is the source of the extract commands, both the refused ones and the ordinary one
    // at the end.
    ASSERT_EQ(RunToolIn(inputs.Path().string(), PACKTOOL_EXE, "create p.dat a.txt").status, 0);
    for (const COutputTargets::Target& target : targets.Targets()) {
        if (!target.made) {
            std::printf("skipped (needs root): %s\n", target.kind);
            continue;
        }
        for (const std::string& command : {"extract p.dat a.txt '" + target.path.string() + "'",
                                           "create '" + target.path.string() + "' a.txt"}) {
            SCOPED_TRACE(std::string(target.kind) + ": " + command);
            const ToolRun run = RunToolIn(inputs.Path().string(), PACKTOOL_EXE, command);
            EXPECT_EQ(run.status, 1);
            const std::string line = run.output.substr(0, run.output.find('\n'));
            EXPECT_NE(line.find("packtool: cannot write "), std::string::npos) << run.output;
            // A target without a reason of its own is expected to fail for lack of space.
            EXPECT_NE(line.find(target.path.string() + ": " + (target.why ? target.why : "the file system is full")),
                      std::string::npos) << run.output;
            // A single line rules out a success message after the refusal.
            EXPECT_EQ(LineCount(run.output), 1u) << run.output;
            EXPECT_TRUE(targets.Untouched());
        }
    }
    // The nearest ordinary case: a plain file is replaced.
    const fs::path plain = targets.Path() / "plain.txt";
    ASSERT_EQ(RunToolIn(inputs.Path().string(), PACKTOOL_EXE, "extract p.dat a.txt '" + plain.string() + "'").status, 0);
    EXPECT_EQ(CTempFolder::Read(plain), "entry a");
}

// Entries are named by file name alone, so a.txt and other/a.txt collide although they are
// different files.
TEST(PacktoolOutputs, CreateRefusesTwoFilesOfOneName) {
    CTempFolder folder;
    folder.Write("a.txt", "first");
    folder.Write("other/a.txt", "second");
    folder.Write("other/A.txt", "third");
    folder.Write("b.txt", "fourth");
    struct Case {
        const char* files;
        int status;
        const char* said;
    };
    // The third case puts b.txt between the colliding names, so comparing neighbours only would
    // miss it. The message repeats both paths as they were typed.
    const Case cases[] = {
        {"a.txt a.txt", 1, "packtool: two files of one name (letter case aside): a.txt and a.txt\n"},
        {"a.txt other/a.txt", 1, "packtool: two files of one name (letter case aside): a.txt and other/a.txt\n"},
        {"a.txt b.txt other/A.txt", 1, "packtool: two files of one name (letter case aside): a.txt and other/A.txt\n"},
        {"a.txt b.txt", 0, ""},  // the nearest ordinary case: two names
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        const ToolRun run = RunToolIn(folder.Path().string(), PACKTOOL_EXE, std::string("create p.dat ") + c.files);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.output, c.said);
        // The pack exists exactly when the command succeeded.
        EXPECT_EQ(fs::exists(folder.Path() / "p.dat"), c.status == 0);
        // Without this, a pack left by one case would spoil the next one's existence check.
        // Removing a file that is not there is no error.
        fs::remove(folder.Path() / "p.dat");
    }
}

}  // namespace

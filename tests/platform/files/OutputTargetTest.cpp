// What a replacing write refuses, and what it leaves behind a failure.
#include "platform/files/FileIo.h"

#include "tests/support/SpecialTargets.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

size_t CountEntries(const fs::path& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
    return count;
}

TEST(WriteFileReplacing, ReplacesOnlyPlainFilesAndLeavesNothingBehindAFailure) {
    CTempFolder folder;
    const fs::path fifo = folder.Path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path node = folder.Path() / "node";
    // Making a device node needs privileges, so a failure here only skips its case.
    const bool haveNode = MakeDeviceNode(node);
    const CFullFileSystem full(folder.Path() / "full");
    const fs::path readOnly = folder.Path() / "readonly";
    fs::create_directories(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    // Root is not held back by a folder's permission bits, so the read-only folder would not
    // refuse the write and its case is left out.
    const bool root = ::geteuid() == 0;
    struct Case {
        fs::path target;
        bool can;  // the case can be made here
        std::string why;
    };
    // The reasons are compared word for word, so the texts are part of what callers may rely on.
    // In the 5000-byte case the overlong name is a folder on the way, not the last name.
    const Case cases[] = {
        {fifo, true, "it is not a plain file"},
        {node, haveNode, "it is not a plain file"},
        {full.Path() / "a.bmp", full.IsMounted(), "the file system is full"},
        {readOnly / "a.bmp", !root, "the folder " + readOnly.string() + " cannot be written to"},
        {folder.Path() / std::string(300, 'n'), true, "the name is too long"},
        {folder.Path() / std::string(5000, 'n') / "a", true, "the name is too long"},
        {folder.Path() / "missing" / "a", true, "the folder " + (folder.Path() / "missing").string() + " does not exist"},
        {readOnly, true, "it is a folder"},
    };
    for (const Case& c : cases) {
        if (!c.can) {
            std::printf("skipped (needs root, or not as root): %s\n", c.why.c_str());
            continue;
        }
        std::string why;
        EXPECT_FALSE(WriteFileReplacing(c.target, std::string(8192, 'x'), &why)) << c.why;
        EXPECT_EQ(why, c.why);
        // WhyNotReplaceable gives the same reason without writing, except for the full file
        // system: that shows only when bytes are written, so the advance answer is empty.
        EXPECT_EQ(WhyNotReplaceable(c.target), c.why == "the file system is full" ? "" : c.why);
    }
    // The refused write must not have put a plain file in the pipe's place.
    EXPECT_FALSE(fs::is_regular_file(fifo));
    if (haveNode) {
        EXPECT_TRUE(IsDeviceNode(node));
    }
    // Nothing but the filler is left on the full file system.
    if (full.IsMounted()) {
        EXPECT_EQ(CountEntries(full.Path()), 1u);
    }
    // The nearest ordinary case: a name of 255 bytes, the longest a folder holds.
    EXPECT_TRUE(WriteFileReplacing(folder.Path() / std::string(255, 'n'), "ok"));
    // Adding the 11 bytes of ".tmp-XXXXXX" to this name would make 266, over the limit of 255, so
    // the write succeeds only if its temporary file has a shorter name.
    EXPECT_EQ(CTempFolder::Read(folder.Path() / std::string(255, 'n')), "ok");
    EXPECT_EQ(WhyNotReplaceable(folder.Path() / std::string(256, 'n')), "the name is too long");
}

}  // namespace

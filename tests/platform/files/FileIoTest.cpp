/*
 * Checks whole-file reads, replacing writes and the removal of leftover temporary files on a real
 * file system. Each test makes its own CTempFolder, so entry counts and name sets start from an
 * empty folder and the tests share no files. A write is judged both by the bytes in its target and
 * by what else is in the folder, which shows a temporary file that was neither renamed nor
 * removed. The clean-up test plants names made by mkstemp beside a finished write and near-miss
 * names, then compares the whole listing.
 */
#include "platform/files/FileIo.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

TEST(ReadWholeFile, ReadsUpToTheCapAndRefusesMore) {
    CTempFolder folder;
    fs::path file = folder.Write("ten.bin", std::string_view("0123456789"));
    // Old content shows that a read replaces the string instead of appending to it.
    std::string out = "old";
    EXPECT_TRUE(ReadWholeFile(file, 10, out));
    EXPECT_EQ(out, "0123456789");
    // The cap is inclusive: ten bytes pass at 10 and fail at 9. The refusal also clears the
    // string, so bytes of the earlier read cannot pass for this file's.
    EXPECT_FALSE(ReadWholeFile(file, 9, out));
    EXPECT_TRUE(out.empty());

    std::string big(200000, '\x5C');
    fs::path bigFile = folder.Write("big.bin", big);
    EXPECT_TRUE(ReadWholeFile(bigFile, big.size(), out));
    EXPECT_EQ(out, big);

    // Success and an empty string go together here, so only the return value tells an empty file
    // from a refused one.
    fs::path empty = folder.Write("empty.bin", "");
    EXPECT_TRUE(ReadWholeFile(empty, 0, out));
    EXPECT_TRUE(out.empty());
}

TEST(ReadWholeFile, RefusesMissingFilesFoldersAndPipes) {
    CTempFolder folder;
    std::string out;
    EXPECT_FALSE(ReadWholeFile(folder.Path() / "missing", 100, out));
    EXPECT_FALSE(ReadWholeFile(folder.Path(), 100, out));
    // A blocking open of a pipe without a writer waits forever, so a reader that opened it that
    // way would hang this test.
    fs::path pipe = folder.Path() / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(ReadWholeFile(pipe, 100, out));
}

TEST(WriteFileReplacing, ReplacesTheFileAndLeavesNoTemporaryFile) {
    CTempFolder folder;
    fs::path file = folder.Write("save.dat", "old contents");
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    // The length is explicit because a plain literal would end at the zero byte: 3 + 1 + 5 = 9.
    EXPECT_TRUE(WriteFileReplacing(file, std::string_view("new\0bytes", 9)));
    EXPECT_EQ(CTempFolder::Read(file), std::string("new\0bytes", 9));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    fs::path fresh = folder.Path() / "fresh.dat";
    EXPECT_TRUE(WriteFileReplacing(fresh, "first"));
    EXPECT_EQ(CTempFolder::Read(fresh), "first");
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path())) {
        ++count;
    }
    EXPECT_EQ(count, 2u);
}

TEST(WriteFileReplacing, FailureKeepsTheOldFile) {
    CTempFolder folder;
    EXPECT_FALSE(WriteFileReplacing(folder.Path() / "missing" / "x.dat", "data"));
    // A folder in the way: the rename fails, and the temporary file goes away.
    fs::create_directories(folder.Path() / "busy" / "inner");
    EXPECT_FALSE(WriteFileReplacing(folder.Path() / "busy", "data"));
    EXPECT_TRUE(fs::is_directory(folder.Path() / "busy" / "inner"));
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path())) {
        ++count;
    }
    // Only "busy" remains: the missing parent was not created.
    EXPECT_EQ(count, 1u);
}

// Temporary files of replacing writes that a killed program left behind.
namespace {

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

// A write killed between making its temporary file and renaming it leaves the file; the
// clean-up at start removes those and nothing else.
TEST(RemoveStaleReplacingFiles, TemporaryFilesOfKilledWritesAreRemovedAndNothingElse) {
    CTempFolder folder;
    const fs::path dir = folder.Path();
    // What a killed write leaves: the temporary file as mkstemp made it, empty or part written.
    for (const char* target : {"Config.dat", "SaveData_A.dat", "Replay.dat"}) {
        // mkstemp overwrites the six X characters in place, so the name must be a writable string.
        std::string temp = (dir / target).string() + ".tmp-XXXXXX";
        int fd = ::mkstemp(temp.data());
        ASSERT_GE(fd, 0);
        // Config.dat stays empty and the other two get four bytes, covering a kill before and
        // after the first write.
        if (std::string(target) != "Config.dat") { ASSERT_EQ(::write(fd, "part", 4), 4); }
        ::close(fd);
    }
    ASSERT_TRUE(platform::WriteFileReplacing(dir / "SaveData_A.dat", "whole"));
    // Near misses of the pattern: a suffix of one or seven characters, one holding '!', no target
    // name before ".tmp-", and a folder whose name does match.
    const std::set<std::string> kept = {
        "SaveData_A.dat", "notes.tmp-1", "a.tmp-abcdefg", "b.tmp-abc!ef", ".tmp-abcdef", "Data", "dir.tmp-abcdef",
    };
    folder.Write("notes.tmp-1", "mine");
    folder.Write("a.tmp-abcdefg", "mine");
    folder.Write("b.tmp-abc!ef", "mine");
    folder.Write(".tmp-abcdef", "mine");
    folder.Write("Data/Config.dat.tmp-abcdef", "below the folder");
    fs::create_directories(dir / "dir.tmp-abcdef");
    // Seven kept names and three leftovers: ten entries before the clean-up.
    ASSERT_EQ(Names(dir).size(), kept.size() + 3);

    EXPECT_EQ(platform::RemoveStaleReplacingFiles(dir), 3u);
    EXPECT_EQ(Names(dir), kept);
    EXPECT_EQ(CTempFolder::Read(dir / "SaveData_A.dat"), "whole");
    EXPECT_TRUE(fs::exists(dir / "Data" / "Config.dat.tmp-abcdef"));
    EXPECT_EQ(platform::RemoveStaleReplacingFiles(dir), 0u);
    EXPECT_EQ(platform::RemoveStaleReplacingFiles(dir / "missing"), 0u);
}

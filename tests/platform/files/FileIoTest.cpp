#include "platform/files/FileIo.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;
namespace fs = std::filesystem;

TEST(ReadWholeFile, ReadsUpToTheCapAndRefusesMore) {
    CTempFolder folder;
    fs::path file = folder.Write("ten.bin", std::string_view("0123456789"));
    std::string out = "old";
    EXPECT_TRUE(ReadWholeFile(file, 10, out));
    EXPECT_EQ(out, "0123456789");
    EXPECT_FALSE(ReadWholeFile(file, 9, out));
    EXPECT_TRUE(out.empty());

    std::string big(200000, '\x5C');
    fs::path bigFile = folder.Write("big.bin", big);
    EXPECT_TRUE(ReadWholeFile(bigFile, big.size(), out));
    EXPECT_EQ(out, big);

    fs::path empty = folder.Write("empty.bin", "");
    EXPECT_TRUE(ReadWholeFile(empty, 0, out));
    EXPECT_TRUE(out.empty());
}

TEST(ReadWholeFile, RefusesMissingFilesFoldersAndPipes) {
    CTempFolder folder;
    std::string out;
    EXPECT_FALSE(ReadWholeFile(folder.Path() / "missing", 100, out));
    EXPECT_FALSE(ReadWholeFile(folder.Path(), 100, out));
    fs::path pipe = folder.Path() / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(ReadWholeFile(pipe, 100, out));
}

TEST(WriteFileReplacing, ReplacesTheFileAndLeavesNoTemporaryFile) {
    CTempFolder folder;
    fs::path file = folder.Write("save.dat", "old contents");
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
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
    EXPECT_EQ(count, 1u);
}

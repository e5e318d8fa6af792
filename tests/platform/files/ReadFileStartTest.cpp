// The start of a file: at most the bytes asked for, across the reader's buffer size, and never
// more than the file holds; what is not a regular file is refused.
#include "platform/files/FileIo.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace {

TEST(ReadFileStart, ReadsAtMostTheBytesAskedFor) {
    CTempFolder folder;
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 251);
    const std::filesystem::path file = folder.Write("bytes.bin", bytes);
    for (size_t wanted : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(65537), size_t(199999),
                          bytes.size(), bytes.size() + 1, size_t(64) << 20}) {
        SCOPED_TRACE(wanted);
        std::string out = "old";
        ASSERT_TRUE(platform::ReadFileStart(file, wanted, out));
        EXPECT_EQ(out, bytes.substr(0, wanted));
        EXPECT_LT(out.capacity(), bytes.size() * 2) << "sized by the file, not by the bytes asked for";
    }
    const std::filesystem::path empty = folder.Write("empty.bin", "");
    std::string out = "old";
    EXPECT_TRUE(platform::ReadFileStart(empty, 8, out));
    EXPECT_TRUE(out.empty());

    const std::filesystem::path fifo = folder.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& refused : {folder.Path() / "missing.bin", folder.Path(), fifo}) {
        out = "old";
        EXPECT_FALSE(platform::ReadFileStart(refused, 8, out)) << refused;
        EXPECT_TRUE(out.empty()) << refused;
    }
}

}  // namespace

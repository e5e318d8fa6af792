// Temporary files of replacing writes that a killed program left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>

#include "platform/files/FileIo.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

// A write killed between making its temporary file and renaming it leaves the file; the
// clean-up at start removes those and nothing else.
TEST(StaleFilesMend, TemporaryFilesOfKilledWritesAreRemovedAndNothingElse) {
    CTempFolder folder;
    const fs::path dir = folder.Path();
    // What a killed write leaves: the temporary file as mkstemp made it, empty or part written.
    for (const char* target : {"Config.dat", "SaveData_A.dat", "Replay.dat"}) {
        std::string temp = (dir / target).string() + ".tmp-XXXXXX";
        int fd = ::mkstemp(temp.data());
        ASSERT_GE(fd, 0);
        if (std::string(target) != "Config.dat") { ASSERT_EQ(::write(fd, "part", 4), 4); }
        ::close(fd);
    }
    ASSERT_TRUE(platform::WriteFileReplacing(dir / "SaveData_A.dat", "whole"));
    const std::set<std::string> kept = {
        "SaveData_A.dat", "notes.tmp-1", "a.tmp-abcdefg", "b.tmp-abc!ef", ".tmp-abcdef", "Data", "dir.tmp-abcdef",
    };
    folder.Write("notes.tmp-1", "mine");
    folder.Write("a.tmp-abcdefg", "mine");
    folder.Write("b.tmp-abc!ef", "mine");
    folder.Write(".tmp-abcdef", "mine");
    folder.Write("Data/Config.dat.tmp-abcdef", "below the folder");
    fs::create_directories(dir / "dir.tmp-abcdef");
    ASSERT_EQ(Names(dir).size(), kept.size() + 3);

    EXPECT_EQ(platform::RemoveStaleReplacingFiles(dir), 3u);
    EXPECT_EQ(Names(dir), kept);
    EXPECT_EQ(CTempFolder::Read(dir / "SaveData_A.dat"), "whole");
    EXPECT_TRUE(fs::exists(dir / "Data" / "Config.dat.tmp-abcdef"));
    EXPECT_EQ(platform::RemoveStaleReplacingFiles(dir), 0u);
    EXPECT_EQ(platform::RemoveStaleReplacingFiles(dir / "missing"), 0u);
}

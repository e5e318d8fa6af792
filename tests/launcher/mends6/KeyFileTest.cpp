// The key file names the installed folder as the registry value did: a folder of up to 1023
// bytes (what the value's 1024-byte buffer holds with its terminator), whatever white space a
// text file puts around it; a folder one byte longer names nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "launcher/Launcher.h"
#include "tests/support/TempFolder.h"

namespace {

// A real folder inside base whose absolute path is exactly `length` bytes long.
std::string FolderOfLength(const std::filesystem::path& base, size_t length) {
    std::string path = base.string();
    // Names of 100 bytes while more than two names' room is left, then the rest in one.
    while (length - path.size() > 202) path += "/" + std::string(100, 'g');
    path += "/" + std::string(length - path.size() - 1, 'h');
    std::filesystem::create_directories(path);
    return path;
}

TEST(KeyFileMends6, AFolderAsLongAsTheValueHoldsIsReadWithTheWhiteSpaceAroundIt) {
    CTempFolder temp;
    const std::string key = (temp.Path() / "AppPath").string();
    const std::string longest = FolderOfLength(temp.Path() / "a", launcher::kKeyFileLimit);
    const std::string tooLong = FolderOfLength(temp.Path() / "b", launcher::kKeyFileLimit + 1);
    ASSERT_EQ(longest.size(), 1023u);
    ASSERT_EQ(tooLong.size(), 1024u);
    const struct {
        const char* name;
        std::string text;
        std::optional<std::string> folder;
    } rows[] = {
        {"the longest folder alone", longest, longest},
        {"the longest folder and a line end", longest + "\n", longest},
        {"the longest folder and a CR LF", longest + "\r\n", longest},
        {"the longest folder between blanks", "  " + longest + std::string(3000, ' ') + "\n", longest},
        {"a folder one byte longer", tooLong, std::nullopt},
        {"a folder one byte longer and a line end", tooLong + "\n", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        temp.Write("AppPath", row.text);
        EXPECT_EQ(launcher::ReadInstallFolder(key), row.folder);
    }
}

}  // namespace

/*
 * Drives packtool through the shell, first on a full round trip and then on its failures. The
 * round trip packs files of differing content, checks the listing against the same table in the
 * same order, and extracts each entry for a byte-by-byte comparison. The failures separate status
 * 2, a command line that lacks something, from status 1, a file or entry that cannot be used.
 */
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Runs packtool with the arguments (each quoted) and collects its standard output.
ToolRun Packtool(const std::vector<std::string>& args) {
    // Single quotes keep spaces and non-ASCII bytes whole, but an argument must not itself hold a
    // single quote, which would end the quoting.
    std::string command = "'" PACKTOOL_EXE "'";
    for (const std::string& arg : args) {
        command += " '" + arg + "'";
    }
    return RunToolCommand(command);
}

}  // namespace

TEST(Packtool, CreateListAndExtractGiveBackEveryFile) {
    CTempFolder folder;
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(5);
    std::string noise(70000, '\0');
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    std::string picture;
    for (int i = 0; i < 200000; ++i) {
        // Runs of 64 equal bytes: 0, 40, 80, 120, 160, then 0 again from byte 320. This is the
        // repetitive counterpart to the noise.
        picture.push_back(static_cast<char>((i / 64) % 5 * 40));
    }
    // The contents range from one byte to long runs, and the zeros before "end" would expose any
    // handling as C strings. In CP932 the first character of 表示 has 0x5C, the backslash, as its
    // second byte, which a bytewise search for path separators would trip over.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"MapMode05.tga", picture},
        {"表示.tga", noise},
        {"one.txt", "1"},
        {"sixteen.bin", std::string(16, '\x5C')},
        {"Cursor.tga", std::string(5000, '\0') + "end"},
    };
    std::vector<std::string> args = {"create", (folder.Path() / "Sprite.dat").string()};
    for (const auto& [name, bytes] : files) {
        args.push_back(folder.Write(fs::path("in") / name, bytes).string());
    }
    ASSERT_EQ(Packtool(args).status, 0);

    ToolRun list = Packtool({"list", (folder.Path() / "Sprite.dat").string()});
    ASSERT_EQ(list.status, 0);
    // One line per entry, in order: name, size, stored size.
    std::istringstream lines(list.output);
    for (const auto& [name, bytes] : files) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream fields(line);
        std::string listedName;
        size_t size = 0;
        size_t stored = 0;
        // Only the tab ends the name; the two numbers are then read from the rest of the line.
        ASSERT_TRUE(std::getline(fields, listedName, '\t') >> size >> stored) << line;
        EXPECT_EQ(listedName, name);
        EXPECT_EQ(size, bytes.size());
        EXPECT_GT(stored, 0u);
    }
    std::string extra;
    EXPECT_FALSE(std::getline(lines, extra));

    for (const auto& [name, bytes] : files) {
        fs::path out = folder.Path() / "out" / name;
        fs::create_directories(out.parent_path());
        ASSERT_EQ(Packtool({"extract", (folder.Path() / "Sprite.dat").string(), name, out.string()}).status, 0) << name;
        // Comparing inside EXPECT_TRUE keeps up to 200000 raw bytes out of a failure message.
        EXPECT_TRUE(CTempFolder::Read(out) == bytes) << name;
    }
    // Names match without regard to case, as in the game.
    fs::path out = folder.Path() / "out" / "lower";
    EXPECT_EQ(Packtool({"extract", (folder.Path() / "Sprite.dat").string(), "mapmode05.TGA", out.string()}).status, 0);
    EXPECT_TRUE(CTempFolder::Read(out) == picture);
}

TEST(Packtool, FailuresAreReported) {
    CTempFolder folder;
    fs::path pack = folder.Path() / "p.dat";
    fs::path empty = folder.Write("empty.bin", "");
    fs::path file = folder.Write("file.bin", "data");
    EXPECT_EQ(Packtool({}).status, 2);
    EXPECT_EQ(Packtool({"list"}).status, 2);
    EXPECT_EQ(Packtool({"create", pack.string()}).status, 2);
    EXPECT_EQ(Packtool({"create", pack.string(), empty.string()}).status, 1);
    EXPECT_EQ(Packtool({"create", pack.string(), (folder.Path() / "missing").string()}).status, 1);
    // Has to stand before the next create, which succeeds and makes this very file.
    EXPECT_FALSE(fs::exists(pack));
    ASSERT_EQ(Packtool({"create", pack.string(), file.string()}).status, 0);
    EXPECT_EQ(Packtool({"extract", pack.string(), "other.bin", (folder.Path() / "o").string()}).status, 1);
    EXPECT_EQ(Packtool({"list", (folder.Path() / "missing.dat").string()}).status, 1);
    folder.Write("bad.dat", "PACK\xFF\xFF\xFF\xFF");
    EXPECT_EQ(Packtool({"list", (folder.Path() / "bad.dat").string()}).status, 1);
}

// The launcher with a fake installer (sleeps a second, then leaves a mark), a fake opener
// (writes whether the mark was there and its arguments to a file) and a key file.
#include "launcher/Launcher.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/TempFolder.h"
#include "support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

void WriteScript(const CTempFolder& temp, const fs::path& relative, const std::string& body) {
    const fs::path path = temp.Write(relative, "#!/bin/sh\nPATH=/usr/bin:/bin\n" + body);
    fs::permissions(path, fs::perms::owner_all);
}

// The installer sleeps, then marks its end; the opener records whether that mark existed.
struct FakeDesktop {
    explicit FakeDesktop(const CTempFolder& temp, const fs::path& installer, const fs::path& opener)
        : mark(temp.Path() / "installer-ended"), openerLog(temp.Path() / "opener.log") {
        WriteScript(temp, installer, "sleep 1\n: > " + Quoted(mark) + "\n");
        WriteScript(temp, opener,
                    "{ if [ -e " + Quoted(mark) + " ]; then echo ended; else echo running; fi\n"
                    "  printf '%s\\n' \"$@\"; } > " + Quoted(openerLog) + "\n");
    }
    fs::path mark;
    fs::path openerLog;
};

struct LaunchCase {
    const char* name;
    bool installer;          // the installer exists
    const char* folder;      // folder created for the game (empty: none), below the temp folder
    bool readme;             // folder/readme.txt exists
    const char* keyFile;     // key file text, "{folder}" standing for the folder's absolute path;
                             // nullptr: no key file
    const char* expectOpened;  // expected opener argument with "{folder}", or nullptr
};

void PrintTo(const LaunchCase& c, std::ostream* out) { *out << c.name; }

std::string Expand(std::string text, const std::string& folder) {
    const std::string mark = "{folder}";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) text.replace(at, mark.size(), folder);
    return text;
}

class LauncherCases : public testing::TestWithParam<LaunchCase> {};

TEST_P(LauncherCases, OpensTheReadmeOfTheInstalledFolderAfterTheInstaller) {
    const LaunchCase& c = GetParam();
    CTempFolder temp;
    FakeDesktop desktop(temp, "bin/gm6setup2", "bin/opener");
    std::string folder;
    if (*c.folder != '\0') {
        folder = (temp.Path() / c.folder).string();
        fs::create_directories(folder);
        if (c.readme) temp.Write(fs::path(c.folder) / "readme.txt", "read me\n");
    }
    launcher::Paths paths;
    paths.installer = (temp.Path() / (c.installer ? "bin/gm6setup2" : "bin/missing-setup")).string();
    paths.keyFile = (temp.Path() / "config/AppPath").string();
    paths.opener = (temp.Path() / "bin/opener").string();
    if (c.keyFile != nullptr) temp.Write("config/AppPath", Expand(c.keyFile, folder));

    const launcher::Outcome outcome = launcher::Run(paths, nullptr);

    EXPECT_EQ(outcome.installerRan, c.installer);
    EXPECT_EQ(fs::exists(desktop.mark), c.installer) << "the installer ended before the launcher went on";
    if (c.expectOpened == nullptr) {
        EXPECT_EQ(outcome.opener, -1);
        EXPECT_TRUE(outcome.readme.empty());
        return;
    }
    ASSERT_GT(outcome.opener, 0);
    int status = 0;
    ASSERT_EQ(waitpid(outcome.opener, &status, 0), outcome.opener);
    const std::string expected = Expand(c.expectOpened, folder);
    EXPECT_EQ(outcome.readme, expected);
    const std::string ran = c.installer ? "ended" : "running";
    EXPECT_EQ(CTempFolder::Read(desktop.openerLog), ran + "\n" + expected + "\n");
}

// A folder name longer than the key file may hold: several 200-byte components.
const std::string kLongFolder = [] {
    std::string path;
    for (int i = 0; i < 6; ++i) path += (i ? "/" : "") + std::string(200, static_cast<char>('a' + i));
    return path;
}();

const LaunchCase kCases[] = {
    {"Installed", true, "game", true, "{folder}", "{folder}/readme.txt"},
    {"KeyWithLineEndAndBlanks", true, "game", true, "  {folder}\r\n", "{folder}/readme.txt"},
    {"FolderWithTrailingSlash", true, "game", true, "{folder}/", "{folder}//readme.txt"},
    {"SpacesAndJapaneseInFolder", true, "My Games/グレンマロウ 6 体験版", true, "{folder}\n",
     "{folder}/readme.txt"},
    {"MissingInstallerStillOpensAnInstalledReadme", false, "game", true, "{folder}", "{folder}/readme.txt"},
    {"MissingKeyFile", true, "game", true, nullptr, nullptr},
    {"EmptyKeyFile", true, "game", true, "", nullptr},
    {"MissingReadme", true, "game", false, "{folder}", nullptr},
    {"RelativeFolder", true, "game", true, "game", nullptr},
    {"MissingFolder", true, "", false, "/nonexistent-glenmarrow-folder", nullptr},
    {"KeyNamesAFile", true, "game", true, "{folder}/readme.txt", nullptr},
    {"OverLongFolder", true, kLongFolder.c_str(), true, "{folder}", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Table, LauncherCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

TEST(LauncherKeyFile, ReadsAtMostTheLimitAndNeedsAnAbsoluteFolder) {
    CTempFolder temp;
    const std::string folder = temp.Path().string();
    const std::string padded = folder + std::string(launcher::kKeyFileLimit - folder.size(), ' ');
    const std::string key = (temp.Path() / "AppPath").string();
    temp.Write("AppPath", padded);
    EXPECT_EQ(launcher::ReadInstallFolder(key), folder) << "exactly the limit, trimmed";
    temp.Write("AppPath", padded + " ");
    EXPECT_EQ(launcher::ReadInstallFolder(key), folder) << "white space past the limit is not the folder's";
    temp.Write("AppPath", folder + std::string("\0x", 2));
    EXPECT_EQ(launcher::ReadInstallFolder(key), std::nullopt) << "a zero byte inside";
    EXPECT_EQ(launcher::ReadInstallFolder("AppPath"), std::nullopt) << "a relative key file";
}

// A real folder inside base whose absolute path is exactly `length` bytes long.
std::string FolderOfLength(const std::filesystem::path& base, size_t length) {
    std::string path = base.string();
    // Names of 100 bytes while more than two names' room is left, then the rest in one.
    while (length - path.size() > 202) path += "/" + std::string(100, 'g');
    path += "/" + std::string(length - path.size() - 1, 'h');
    std::filesystem::create_directories(path);
    return path;
}

// The key file names the installed folder as the registry value did: a folder of up to 1023
// bytes (what the value's 1024-byte buffer holds with its terminator), whatever white space a
// text file puts around it; a folder one byte longer names nothing.
TEST(LauncherKeyFile, AFolderAsLongAsTheValueHoldsIsReadWithTheWhiteSpaceAroundIt) {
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

// The program itself, copied beside a fake installer, with the key file in the configuration
// folder and the fake opener found through PATH: it prints nothing and exits 0. Its standard
// output is read to the end, which also waits for the opener that inherited it.
TEST(LauncherProgram, FindsItsInstallerKeyFileAndOpenerAndStaysQuiet) {
    CTempFolder temp;
    FakeDesktop desktop(temp, "bin/gm6setup2", "path/xdg-open");
    fs::copy_file(LAUNCHER_EXE, temp.Path() / "bin/launcher");
    const fs::path game = temp.Path() / "Game Folder";
    temp.Write("Game Folder/readme.txt", "read me\n");
    temp.Write("config/brisen/glenmarrow6-trial/AppPath", game.string() + "\n");
    const fs::path errors = temp.Path() / "stderr.txt";
    // An opener in the current folder, which PATH names as ".", is never used.
    WriteScript(temp, "cwd/xdg-open", ": > " + Quoted(temp.Path() / "rogue") + "\n");
    const std::string command = "cd " + Quoted(temp.Path() / "cwd") + " && env -i HOME=/nonexistent XDG_CONFIG_HOME=" +
                                Quoted(temp.Path() / "config") + " PATH=.:" + Quoted(temp.Path() / "path") + " " +
                                Quoted(temp.Path() / "bin/launcher");
    const auto run = [&](const std::string& arguments) {
        return RunToolCommand("{ " + command + arguments + " 2>" + Quoted(errors) + "; }");
    };

    const ToolRun quiet = run("");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.output, "");
    EXPECT_EQ(CTempFolder::Read(errors), "");
    EXPECT_EQ(CTempFolder::Read(desktop.openerLog), "ended\n" + (game / "readme.txt").string() + "\n");
    EXPECT_FALSE(fs::exists(temp.Path() / "rogue"));

    const ToolRun logged = run(" --log");
    EXPECT_EQ(logged.status, 0);
    EXPECT_NE(CTempFolder::Read(errors).find("opened"), std::string::npos);
}

}  // namespace

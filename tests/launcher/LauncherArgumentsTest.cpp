// The launcher takes no arguments: every word it is given, whatever it starts with, is named on
// standard error as ignored, and the installer runs and the read-me opens all the same. --help
// alone is answered, as by every program of the project, and then nothing runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct ArgumentCase {
    const char* name;
    std::vector<std::string> words;
    const char* errors;  // standard error
};

void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }

class LauncherArguments : public testing::TestWithParam<ArgumentCase> {};

TEST_P(LauncherArguments, EveryWordIsNamedAndTheInstallerRunsAllTheSame) {
    const ArgumentCase& c = GetParam();
    CTempFolder temp;
    const fs::path bin = temp.Path() / "bin";
    temp.Write("Game/readme.txt", "read me\n");
    // The key file names the game folder, and through it the launcher finds the read-me to open.
    temp.Write("config/brisen/glenmarrow6-trial/AppPath", (temp.Path() / "Game").string() + "\n");
    fs::create_directories(bin);
    fs::copy_file(LAUNCHER_EXE, bin / "launcher");
    // The script uses just a shell built-in and a redirection, because the PATH it inherits holds
    // no system commands.
    const fs::path installer = temp.Write("bin/gm6setup2", "#!/bin/sh\n: > " + Quoted((temp.Path() / "ran").string()) + "\n");
    const fs::path opener = temp.Write("path/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > " +
                                                            Quoted((temp.Path() / "opened").string()) + "\n");
    for (const fs::path& script : {installer, opener}) fs::permissions(script, fs::perms::owner_all);
    std::string words;
    for (const std::string& word : c.words) words += " " + Quoted(word);
    const fs::path errors = temp.Path() / "stderr.txt";
    // env -i empties the environment, so neither a display nor the user's own settings reach the
    // launcher; the configuration folder and PATH are the temporary ones.
    const ToolRun run = RunToolCommand("{ env -i HOME=/nonexistent XDG_CONFIG_HOME=" +
                                       Quoted((temp.Path() / "config").string()) + " PATH=" +
                                       Quoted((temp.Path() / "path").string()) + " " +
                                       Quoted((bin / "launcher").string()) + words + " 2>" + Quoted(errors.string()) +
                                       "; }");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(CTempFolder::Read(errors), c.errors);
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(fs::exists(temp.Path() / "ran")) << "the installer did not run";
    // printf puts each argument on a line of its own, so this also shows that the opener was given
    // the read-me and nothing else.
    EXPECT_EQ(CTempFolder::Read(temp.Path() / "opened"), (temp.Path() / "Game/readme.txt").string() + "\n");
}

// In EscapeCodes the raw escape byte must come back as the four printable characters \x1B, with
// the rest of the word unchanged.
const ArgumentCase kCases[] = {
    {"NoWord", {}, ""},
    {"DashWord", {"-x"}, "launcher: ignoring the argument -x\n"},
    {"LongDashWord", {"--frob"}, "launcher: ignoring the argument --frob\n"},
    {"InstallerSwitch", {"/S"}, "launcher: ignoring the argument /S\n"},
    {"DashAlone", {"-"}, "launcher: ignoring the argument -\n"},
    {"SeveralWords",
     {"-x", "foo", "--bar=1"},
     "launcher: ignoring the argument -x\nlauncher: ignoring the argument foo\nlauncher: ignoring the argument --bar=1\n"},
    {"EscapeCodes", {"-\x1B[31m"}, "launcher: ignoring the argument -\\x1B[31m\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, LauncherArguments, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ArgumentCase>& info) { return std::string(info.param.name); });

TEST(LauncherArguments, HelpIsAnsweredAndNothingRuns) {
    CTempFolder temp;
    fs::create_directories(temp.Path() / "bin");
    fs::copy_file(LAUNCHER_EXE, temp.Path() / "bin/launcher");
    const fs::path installer = temp.Write("bin/gm6setup2", "#!/bin/sh\n: > " + Quoted((temp.Path() / "ran").string()) + "\n");
    fs::permissions(installer, fs::perms::owner_all);
    // The -x in front shows that help is still found after a word that would otherwise be ignored.
    for (const char* help : {"--help", "-h"}) {
        const ToolRun run = RunToolCommand("{ " + Quoted((temp.Path() / "bin/launcher").string()) + " -x " + help +
                                           " 2>/dev/null; }");
        EXPECT_EQ(run.status, 0) << help;
        // rfind with position 0 can match at the very start alone, so this tests how the output
        // begins.
        EXPECT_EQ(run.output.rfind("usage: launcher", 0), 0u) << help << ": " << run.output;
        EXPECT_FALSE(fs::exists(temp.Path() / "ran")) << help;
    }
}

}  // namespace

// Every program of apps/, asked for --help, prints its usage on standard output and ends with
// status 0; given an option it does not know, it prints its usage on standard error and ends
// with status 2, the refusal beginning "NAME: " as every other message of the program (but the
// game and the launcher, which start all the same). Either way it writes nothing: in the current folder, the
// user's or its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

struct Tool {
    const char* name;
    const char* path;
};

const Tool kTools[] = {GM_TOOLS};

class ToolOptions : public testing::TestWithParam<Tool> {};

// The names in a folder.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST_P(ToolOptions, HelpAndUnknownOptionsPrintTheUsageAndWriteNothing) {
    const Tool& tool = GetParam();
    const struct {
        const char* arguments;
        int status;
        bool usageOnStdout;  // else on standard error
    } cases[] = {
        {"--help", 0, true},
        {"-h", 0, true},
        {"--no-such-option", 2, false},
        {"-Z", 2, false},
        {"out --help", 0, true},
        {"out --no-such-option", 2, false},
    };
    const fs::path own = fs::path(tool.path).parent_path();
    const std::set<std::string> before = Names(own);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The game and the launcher start whatever else their command lines hold (StrayWordTest,
        // LauncherArgumentsTest).
        if (c.status == 2 && (std::string(tool.name) == "glenmarrow" || std::string(tool.name) == "launcher")) continue;
        CTempFolder temp;
        const fs::path cwd = temp.Path() / "cwd", home = temp.Path() / "home";
        fs::create_directories(cwd);
        fs::create_directories(home);
        // Standard error goes to standard output; the installer the launcher would run is missing.
        const std::string command = "cd '" + cwd.string() + "' && { env HOME='" + home.string() +
                                    "' XDG_CONFIG_HOME='" + home.string() + "' ASAN_OPTIONS=detect_leaks=0 '" +
                                    tool.path + "' " + c.arguments + " 2>" + (c.usageOnStdout ? "/dev/null" : "&1") +
                                    "; }";
        const ToolRun run = RunToolCommand(command);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.output.find(std::string("usage: ") + tool.name), std::string::npos) << run.output;
        // The refusal begins as every other message of the tool does.
        if (!c.usageOnStdout) {
            EXPECT_EQ(run.output.rfind(std::string(tool.name) + ": unknown option -", 0), 0u) << run.output;
        }
        EXPECT_TRUE(fs::is_empty(cwd)) << "wrote in its folder";
        EXPECT_TRUE(fs::is_empty(home)) << "wrote in the user's";
    }
    EXPECT_EQ(Names(own), before) << "wrote beside itself";
}

INSTANTIATE_TEST_SUITE_P(Apps, ToolOptions, testing::ValuesIn(kTools),
                         [](const testing::TestParamInfo<Tool>& info) { return std::string(info.param.name); });

}  // namespace

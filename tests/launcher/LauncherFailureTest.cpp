// The launcher that could not start the installer or the read-me's opener says so on standard
// error and exits 1; one whose installer ran and whose read-me was opened, or whose install
// left no folder to open, stays quiet and exits 0. The program runs without a display (it then
// waits for the installer's processes), copied beside a stand-in installer or none, with a
// stand-in xdg-open on PATH or none.
#include "launcher/Launcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "platform/desktop/DesktopWindows.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

fs::path Script(const CTempFolder& temp, const fs::path& relative, const std::string& body, bool executable = true) {
    const fs::path path = temp.Write(relative, body);
    // The permissions are replaced, not added to, so a script written as not executable keeps its
    // body and differs just in the missing execute bit.
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    return path;
}

// kCannotStart is a script with its execute bit set whose first line names a missing interpreter,
// so it passes a permission check and fails when it is started.
enum class Program { kRuns, kMissing, kNotExecutable, kCannotStart };

struct FailureCase {
    const char* name;
    Program installer;
    Program opener;
    bool keyFile;          // the install left its key file
    int status;
    const char* errors;    // standard error, "{bin}", "{opener}" and "{readme}" standing for paths
    bool opened;           // the opener was given the read-me
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

std::string Expand(std::string text, const std::string& mark, const std::string& value) {
    // The search goes on behind the inserted value, so a value that contains the mark is not
    // expanded again and the loop ends.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    return text;
}

class LauncherFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(LauncherFailures, SaysWhatCouldNotBeStartedAndExitsNonZero) {
    const FailureCase& c = GetParam();
    CTempFolder temp;
    const fs::path bin = temp.Path() / "bin", openerLog = temp.Path() / "opener.log";
    const fs::path readme = temp.Path() / "Game/readme.txt";
    temp.Write("Game/readme.txt", "read me\n");
    // Without the key file the launcher knows no game folder, even though the read-me exists on
    // disk.
    if (c.keyFile) temp.Write("config/brisen/glenmarrow6-trial/AppPath", (temp.Path() / "Game").string() + "\n");
    fs::create_directories(bin);
    fs::copy_file(LAUNCHER_EXE, bin / "launcher");
    const std::string ran = ": > " + Quoted(temp.Path() / "installer-ran") + "\n";
    switch (c.installer) {
        case Program::kRuns: Script(temp, "bin/gm6setup2", "#!/bin/sh\n" + ran); break;
        case Program::kNotExecutable: Script(temp, "bin/gm6setup2", "#!/bin/sh\n" + ran, false); break;
        case Program::kCannotStart: Script(temp, "bin/gm6setup2", "#!/nonexistent/sh\n" + ran); break;
        case Program::kMissing: break;
    }
    // The folder is made in every case, so with no opener PATH still names a real folder, just an
    // empty one.
    fs::create_directories(temp.Path() / "path");
    const std::string record = "printf '%s\\n' \"$@\" > " + Quoted(openerLog) + "\n";
    switch (c.opener) {
        case Program::kRuns: Script(temp, "path/xdg-open", "#!/bin/sh\n" + record); break;
        case Program::kCannotStart: Script(temp, "path/xdg-open", "#!/nonexistent/sh\n" + record); break;
        case Program::kNotExecutable:  // not taken from PATH: the same as none
            Script(temp, "path/xdg-open", "#!/bin/sh\n" + record, false);
            break;
        case Program::kMissing: break;
    }
    const fs::path errors = temp.Path() / "stderr.txt";
    const ToolRun run = RunToolCommand("{ env -i HOME=/nonexistent XDG_CONFIG_HOME=" + Quoted(temp.Path() / "config") +
                                       " PATH=" + Quoted(temp.Path() / "path") + " " + Quoted(bin / "launcher") +
                                       " 2>" + Quoted(errors) + "; }");

    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, "");
    std::string expected = Expand(c.errors, "{bin}", bin.string());
    expected = Expand(expected, "{opener}", (temp.Path() / "path/xdg-open").string());
    expected = Expand(expected, "{readme}", readme.string());
    EXPECT_EQ(CTempFolder::Read(errors), expected);
    // The scripts that cannot run have the same body as the one that can, so a missing marker
    // means that the body was not executed.
    EXPECT_EQ(fs::exists(temp.Path() / "installer-ran"), c.installer == Program::kRuns);
    // A log that was not written reads as an empty string, which is what the cases without an
    // opened read-me expect.
    EXPECT_EQ(CTempFolder::Read(openerLog), c.opened ? readme.string() + "\n" : "");
}

// A failed installer does not keep the read-me from being opened, and either failure alone gives
// status 1. When both fail, the installer's line comes first. A missing interpreter is reported
// for the opener as "No such file or directory", the system's error for it, although the script
// itself exists. A missing key file is no failure: nothing is opened, no opener is needed and the
// status is 0.
const FailureCase kCases[] = {
    {"Installed", Program::kRuns, Program::kRuns, true, 0, "", true},
    {"InstallLeftNoFolder", Program::kRuns, Program::kRuns, false, 0, "", false},
    {"NoInstaller", Program::kMissing, Program::kRuns, true, 1,
     "launcher: could not start the installer {bin}/gm6setup2: No such file or directory\n", true},
    {"InstallerNotExecutable", Program::kNotExecutable, Program::kRuns, true, 1,
     "launcher: could not start the installer {bin}/gm6setup2: not executable\n", true},
    {"InstallerThatCannotStart", Program::kCannotStart, Program::kRuns, true, 1,
     "launcher: could not start the installer {bin}/gm6setup2: it did not start\n", true},
    {"NoOpenerOnPath", Program::kRuns, Program::kMissing, true, 1,
     "launcher: could not open {readme}: no xdg-open in the folders of PATH (Debian package xdg-utils)\n", false},
    {"OpenerNotExecutable", Program::kRuns, Program::kNotExecutable, true, 1,
     "launcher: could not open {readme}: no xdg-open in the folders of PATH (Debian package xdg-utils)\n", false},
    {"OpenerThatCannotStart", Program::kRuns, Program::kCannotStart, true, 1,
     "launcher: could not open {readme}: could not start {opener}: No such file or directory\n", false},
    {"NeitherStarts", Program::kMissing, Program::kMissing, true, 1,
     "launcher: could not start the installer {bin}/gm6setup2: No such file or directory\n"
     "launcher: could not open {readme}: no xdg-open in the folders of PATH (Debian package xdg-utils)\n",
     false},
    {"NoOpenerNeededWithoutAFolder", Program::kRuns, Program::kMissing, false, 0, "", false},
};

INSTANTIATE_TEST_SUITE_P(Table, LauncherFailures, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A desktop without the installer's window, counting its looks.
class EmptyDesktop : public platform::DesktopWindows {
public:
    bool HasWindowTitled(const std::string&) override {
        ++looks;
        return false;
    }
    // A plain int is enough: the launcher's thread counts, and the test reads the total after
    // run.get() has returned.
    int looks = 0;
};

// On a desktop the installer that could not be started is named at once, and its window is
// still looked for after the grace period before the launcher goes on.
TEST(LauncherFailureOnADesktop, NamesTheInstallerAtOnceAndStillWatches) {
    CTempFolder temp;
    launcher::Paths paths;
    // Neither the installer nor the key file is created, so the start fails and there is no
    // read-me to open later.
    paths.installer = (temp.Path() / "bin/gm6setup2").string();
    paths.keyFile = (temp.Path() / "config/AppPath").string();
    EmptyDesktop desktop;
    launcher::Watch watch;
    watch.windows = &desktop;
    // The grace period must outlast the polling below, which sleeps for at most 100 * 10 ms = 1 s
    // in total; otherwise Run could be finished before the timeout check.
    watch.grace = milliseconds(1500);
    watch.interval = milliseconds(100);
    const fs::path errorsPath = temp.Path() / "errors.txt";
    std::FILE* errors = std::fopen(errorsPath.c_str(), "w");
    ASSERT_NE(errors, nullptr);
    // Run blocks until its watch is over, so it gets a thread of its own. launch::async matters: a
    // deferred call would not start before get().
    auto run = std::async(std::launch::async, [&] { return launcher::Run(paths, nullptr, watch, errors); });
    const std::string line = "launcher: could not start the installer " + paths.installer + ": No such file or directory\n";
    // The stream is still open here, so the line appears in the file only once Run has flushed it.
    for (int i = 0; i < 100 && CTempFolder::Read(errorsPath) != line; ++i) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(CTempFolder::Read(errorsPath), line);
    EXPECT_EQ(run.wait_for(milliseconds(0)), std::future_status::timeout) << "still in the grace period";
    const launcher::Outcome outcome = run.get();
    // The launcher writes to this stream until Run returns, so it is closed after get().
    std::fclose(errors);
    EXPECT_TRUE(outcome.Failed());
    EXPECT_FALSE(outcome.installerRan);
    // The first look finds no window, and that ends the watch without a second one.
    EXPECT_EQ(desktop.looks, 1);
    EXPECT_EQ(CTempFolder::Read(errorsPath), line) << "no key file: nothing more to say";
}

}  // namespace

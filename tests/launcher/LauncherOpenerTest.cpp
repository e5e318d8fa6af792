// The launcher whose read-me opener ran but failed says so and exits 1; an opener still at work
// when the wait for its verdict ends, or one that ends well, opened the read-me.
#include "launcher/Launcher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/TempFolder.h"
#include "support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

std::string Replaced(std::string text, const std::string& mark, const std::string& by) {
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
        text.replace(at, mark.size(), by);
    return text;
}

// The launcher copied beside a stand-in installer, with a stand-in xdg-open that ends with
// `status` on PATH: an opener that fails is named with its status, one that works is not.
TEST(LauncherOpener, TheLauncherSaysWhenTheOpenerFails) {
    const struct {
        int opener;
        int status;
        const char* errors;  // "{readme}" standing for the read-me's path
    } cases[] = {
        {3, 1, "launcher: could not open {readme}: xdg-open ended with exit status 3\n"},
        {4, 1, "launcher: could not open {readme}: xdg-open ended with exit status 4\n"},
        {0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener);
        CTempFolder temp;
        const fs::path readme = temp.Path() / "Game/readme.txt";
        temp.Write("Game/readme.txt", "read me\n");
        temp.Write("config/brisen/glenmarrow6-trial/AppPath", (temp.Path() / "Game").string() + "\n");
        fs::create_directories(temp.Path() / "bin");
        fs::copy_file(LAUNCHER_EXE, temp.Path() / "bin/launcher");
        fs::permissions(temp.Write("bin/gm6setup2", "#!/bin/sh\nexit 0\n"), fs::perms::owner_all);
        fs::permissions(temp.Write("path/xdg-open", "#!/bin/sh\nexit " + std::to_string(c.opener) + "\n"),
                        fs::perms::owner_all);
        const fs::path errors = temp.Path() / "stderr.txt";
        const ToolRun run = RunToolCommand(
            "{ env -i HOME=/nonexistent XDG_CONFIG_HOME='" + (temp.Path() / "config").string() + "' PATH='" +
            (temp.Path() / "path").string() + "' '" + (temp.Path() / "bin/launcher").string() + "' 2>'" +
            errors.string() + "'; }");
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(CTempFolder::Read(errors), Replaced(c.errors, "{readme}", readme.string()));
    }
}

// An opener still at work when the wait for its verdict ends (it stays with a viewer) opened
// the read-me; one that ends well within it did too, and is not left to wait for.
TEST(LauncherOpener, AnOpenerStillAtWorkOrEndingWellOpenedTheReadme) {
    for (const char* body : {"exec sleep 5", "exit 0"}) {
        SCOPED_TRACE(body);
        launcher::Outcome outcome;
        outcome.installerRan = true;
        outcome.readme = "/somewhere/readme.txt";
        outcome.opener = fork();
        if (outcome.opener == 0) {
            execl("/bin/sh", "sh", "-c", body, static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(outcome.opener, 0);
        const pid_t opener = outcome.opener;
        launcher::AwaitOpener(outcome, std::chrono::milliseconds(1000), nullptr, stderr);
        EXPECT_FALSE(outcome.Failed());
        // Left running, or seen to end.
        EXPECT_EQ(outcome.opener, std::strcmp(body, "exit 0") != 0 ? opener : -1);
        if (outcome.opener > 0) {
            kill(opener, SIGKILL);
            waitpid(opener, nullptr, 0);
        }
    }
}

}  // namespace

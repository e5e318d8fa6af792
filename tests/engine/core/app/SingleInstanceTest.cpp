#include "engine/core/Mutex.h"

#include "platform/instance/InstanceLock.h"

#include "tests/support/RuntimeFolderTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

using SingleInstance = RuntimeFolderTest;

TEST_F(SingleInstance, TheNameIsTakenUntilItsHolderClosesIt) {
    CMutex first;
    CMutex second;
    EXPECT_EQ(first.Create("C:?Games?GlenMarrow.exe"), 0);
    EXPECT_EQ(second.Create("C:?Games?GlenMarrow.exe"), 1);
    EXPECT_EQ(second.Create("D:?Other?GlenMarrow.exe"), 0);  // another program file runs too
    first.Close();
    EXPECT_EQ(second.Create("C:?Games?GlenMarrow.exe"), 0);
    EXPECT_EQ(CMutex::NameFromModulePath("C:\\Games\\GlenMarrow.exe"), "C:?Games?GlenMarrow.exe");
    EXPECT_EQ(CMutex::NameFromModulePath("GlenMarrow"), "GlenMarrow");

    fs::create_directory(platform::InstanceLock::LockPath("taken by a folder"));
    EXPECT_EQ(first.Create("taken by a folder"), 2);
}

TEST_F(SingleInstance, ASecondCheckInTheSameProgramIsRefused) {
    CMutex first;
    CMutex second;
    EXPECT_TRUE(first.CheckDoubleStart(""));  // named after this program's file
    EXPECT_FALSE(second.CheckDoubleStart(""));
    first.Close();
    EXPECT_TRUE(second.CheckDoubleStart(""));
}

// A child process whose standard output is read line by line.
class Child {
public:
    explicit Child(const std::string& lockName) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string program = GM_INSTANCE_HELPER;
        char* args[] = {program.data(), const_cast<char*>(lockName.c_str()), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, args, environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) {
            close(out_);
        }
    }

    // Reads until the line arrives; false at the end of the output (or after a long while, so a
    // broken run fails instead of hanging).
    bool WaitForLine(const std::string& wanted) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            size_t end = buffer_.find('\n');
            while (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                if (line == wanted) {
                    return true;
                }
                end = buffer_.find('\n');
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            char chunk[256];
            ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) {
                return false;
            }
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    bool IsRunning() {
        int status = 0;
        return waitpid(pid_, &status, WNOHANG) == 0;
    }
    // Waits for the end; the exit code, or -1 when it did not exit normally.
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Terminate() { kill(pid_, SIGTERM); }
    bool Started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    std::string buffer_;
};

TEST_F(SingleInstance, ASecondStartAsksTheRunningCopyToRaiseItsWindowAndEnds) {
    const std::string name = folder_ + "/GlenMarrow";
    Child first(name);
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(first.WaitForLine("ready"));

    Child second(name);
    ASSERT_TRUE(second.Started());
    EXPECT_TRUE(second.WaitForLine("running copy found"));
    EXPECT_EQ(second.Wait(), 0);

    EXPECT_TRUE(first.WaitForLine("raised"));
    EXPECT_TRUE(first.IsRunning());

    // The system's close request (SIGTERM) closes the running copy as its close button would.
    first.Terminate();
    EXPECT_TRUE(first.WaitForLine("ended"));
    EXPECT_EQ(first.Wait(), 0);

    // Once it has ended, the program starts again.
    Child third(name);
    ASSERT_TRUE(third.WaitForLine("ready"));
    third.Terminate();
    EXPECT_EQ(third.Wait(), 0);
}

}  // namespace

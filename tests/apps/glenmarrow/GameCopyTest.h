#pragma once
// Fixture for tests that run the game program: a copy of it beside the sample Data in a folder
// of its own, a private runtime folder for its single-instance lock, and the copy started as a
// process with its standard error kept in a file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RuntimeFolderTest.h"

extern char** environ;

class GameCopyTest : public RuntimeFolderTest {
protected:
    void SetUp() override {
        RuntimeFolderTest::SetUp();
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(GM_SAMPLE_GAME_DIR) / "built")) << "no sample game";
        std::filesystem::copy(std::filesystem::path(GM_SAMPLE_GAME_DIR) / "Data", game_.Path() / "Data",
                              std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(GAME_EXE, Program());
    }

    std::filesystem::path Program() const { return game_.Path() / "glenmarrow"; }

    // Starts the copy with these arguments, its standard error going to errorFile (or left as
    // it is when empty), and the environment with `extra` ("NAME=VALUE") in place.
    pid_t Start(const std::vector<std::string>& args = {}, const std::filesystem::path& errorFile = {},
                const std::vector<std::string>& extra = {}) {
        const std::string exe = Program().string();
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> env = extra;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const std::string& x : extra) replaced |= entry.substr(0, entry.find('=') + 1) == x.substr(0, x.find('=') + 1);
            if (!replaced) env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!errorFile.empty())
            posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // True once the running copy serves raise requests (its socket is in the runtime folder).
    bool Serving() const {
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            struct stat st{};
            if (stat(entry.path().c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return true;
        }
        return false;
    }
    // Waits until the copy serves raise requests. Start-up is waited for, not timed: the bound
    // only keeps a broken start from hanging. False when the copy ended first (ended set) or
    // the bound ran out.
    bool WaitUntilServing(pid_t pid, bool& ended) const {
        ended = false;
        for (int i = 0; i < 600 && !Serving(); ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return Serving();
    }
    static int ExitCode(pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -2;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The exit status, or -3 when the copy still ran after a minute (it is killed then).
    static int ExitCodeWithin(pid_t pid) {
        for (int i = 0; i < 1200; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
        ExitCode(pid);
        return -3;
    }
    // What the copy wrote to a file (its standard error).
    static std::string ReadText(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    CTempFolder game_;
};

#pragma once
// Helper programs a test starts and stops: any program with its output thrown away, and an X
// server of the test's own (Xvfb on a display number it finds free).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

extern char** environ;

// A program started with its output thrown away, ended (SIGTERM) and waited for with this.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool Started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

// Xvfb with these further arguments on a free display, stopped at the end.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        // Xvfb writes the display number it chose on fds[1] once it takes clients. It does not
        // reset when its last client leaves: a test that looks at the display with short-lived
        // connections would otherwise reset it under a program that is still connecting.
        std::vector<std::string> command{"Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset"};
        command.insert(command.end(), args.begin(), args.end());
        m_server.emplace(command);
        close(fds[1]);
        if (m_server->Started()) {
            if (const std::optional<std::string> number = ReadDisplayNumber(fds[0])) m_name = ":" + *number;
        }
        close(fds[0]);
    }

    // ":N", or empty when Xvfb is missing or did not come up.
    const std::string& Name() const { return m_name; }

private:
    // The number, or nothing after ten seconds.
    static std::optional<std::string> ReadDisplayNumber(int fd) {
        std::string number;
        pollfd wait{fd, POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 10000) == 1 && read(fd, &c, 1) == 1 && c != '\n') number += c;
        if (c != '\n' || number.empty()) return std::nullopt;
        return number;
    }

    std::optional<Child> m_server;
    std::string m_name;
};

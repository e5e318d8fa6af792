/*
 * Checks the lock that lets one instance of a program run, and the socket through which a later
 * start asks the holder to raise itself. Both the lock file and the socket are derived from the
 * name given to Acquire. A holder takes the lock first, then starts the raise server, and Release
 * ends both. The RuntimeFolderTest fixture supplies the folder; SendRaw speaks to the socket
 * directly to send what RequestRaise would not.
 */
#include "platform/instance/InstanceLock.h"

#include "tests/support/RuntimeFolderTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::InstanceLock;

using InstanceLockTest = RuntimeFolderTest;

// The values also serve as a child's exit status, so NoAnswer must stay distinct from the status 2
// used for a failed setup.
enum class RawResult { NoConnection, NoAnswer, Answered };

// Connects to the socket and sends bytes.
RawResult SendRaw(const std::string& socketPath, const std::string& bytes) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    RawResult result = RawResult::NoConnection;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE could end
        // the test program.
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // Closing just the sending side marks the end of the request, so the server can tell "R"
        // from "RR", while an answer can still be received.
        shutdown(fd, SHUT_WR);
        char answer = 0;
        // A closed connection gives 0 and an error gives -1; both count as no answer.
        result = recv(fd, &answer, 1, 0) == 1 ? RawResult::Answered : RawResult::NoAnswer;
    }
    close(fd);
    return result;
}

TEST_F(InstanceLockTest, OneHolderAtATimeAndTheLockFileIsPrivate) {
    InstanceLock first;
    InstanceLock second;
    ASSERT_EQ(first.Acquire("/opt/game/GlenMarrow"), InstanceLock::Result::Acquired);
    // Both locks live in one process, so the exclusion must hold between objects, not just between
    // processes.
    EXPECT_EQ(second.Acquire("/opt/game/GlenMarrow"), InstanceLock::Result::HeldByOther);
    EXPECT_FALSE(second.IsHeld());
    // Another program file has a lock of its own.
    InstanceLock other;
    EXPECT_EQ(other.Acquire("/elsewhere/GlenMarrow"), InstanceLock::Result::Acquired);

    const std::string path = InstanceLock::LockPath("/opt/game/GlenMarrow");
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder_));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    first.Release();
    EXPECT_EQ(second.Acquire("/opt/game/GlenMarrow"), InstanceLock::Result::Acquired);
}

TEST_F(InstanceLockTest, WaitAcquireTakesTheLockOnceTheHolderLetsGo) {
    InstanceLock holder;
    ASSERT_EQ(holder.Acquire("name"), InstanceLock::Result::Acquired);
    InstanceLock waiter;
    ASSERT_EQ(waiter.Acquire("name"), InstanceLock::Result::HeldByOther);
    // The release may come before or after WaitAcquire starts waiting, and both orders must end
    // with the lock taken.
    std::thread releaser([&] { holder.Release(); });
    EXPECT_TRUE(waiter.WaitAcquire());
    EXPECT_TRUE(waiter.IsHeld());
    releaser.join();
}

TEST_F(InstanceLockTest, ALinkOrFolderInPlaceOfTheLockIsNotFollowed) {
    const std::string target = folder_ + "/target";
    {
        std::FILE* f = std::fopen(target.c_str(), "w");
        std::fputs("keep", f);
        std::fclose(f);
    }
    fs::create_symlink(target, InstanceLock::LockPath("linked"));
    fs::create_directory(InstanceLock::LockPath("folder"));
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire("linked"), InstanceLock::Result::NotAFile);
    EXPECT_EQ(lock.Acquire("folder"), InstanceLock::Result::NotAFile);
    // The four bytes of "keep" are still there, so the file behind the link was not emptied.
    EXPECT_EQ(fs::file_size(target), 4u);
}

TEST_F(InstanceLockTest, ARuntimeFolderOpenToOthersIsNotUsed) {
    // Read access for others is enough to reject the folder. The replacement must be a real
    // directory, hence lstat, owned by this user and closed to everyone else.
    chmod(folder_.c_str(), 0755);
    const std::string folder = InstanceLock::RuntimeFolder();
    EXPECT_NE(folder, folder_);
    ASSERT_FALSE(folder.empty());
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(InstanceLockTest, RaiseRequestReachesTheHolderAndNothingElseDoes) {
    std::atomic<int> raised{0};
    InstanceLock holder;
    EXPECT_FALSE(InstanceLock::RequestRaise("game"));  // nobody runs yet
    ASSERT_EQ(holder.Acquire("game"), InstanceLock::Result::Acquired);
    EXPECT_FALSE(InstanceLock::RequestRaise("game"));  // running, but not serving yet
    ASSERT_TRUE(holder.StartRaiseServer([&] { ++raised; return true; }));

    EXPECT_TRUE(InstanceLock::RequestRaise("game"));
    // The count is already 1 when RequestRaise returns, so the answer is sent after the callback
    // has run.
    EXPECT_EQ(raised.load(), 1);
    EXPECT_FALSE(InstanceLock::RequestRaise("another game"));

    const std::string socketPath = InstanceLock::SocketPath("game");
    // A wrong byte, an extra byte and an empty request get no answer and must not run the
    // callback; the valid request afterwards shows that the server survives them.
    EXPECT_EQ(SendRaw(socketPath, "X"), RawResult::NoAnswer);
    EXPECT_EQ(SendRaw(socketPath, "RR"), RawResult::NoAnswer);
    EXPECT_EQ(SendRaw(socketPath, ""), RawResult::NoAnswer);
    EXPECT_EQ(raised.load(), 1);
    EXPECT_TRUE(InstanceLock::RequestRaise("game"));
    EXPECT_EQ(raised.load(), 2);

    holder.Release();
    EXPECT_FALSE(fs::exists(socketPath));
    EXPECT_FALSE(InstanceLock::RequestRaise("game"));
}

TEST_F(InstanceLockTest, AnotherUserCannotAskForARaise) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    std::atomic<int> raised{0};
    InstanceLock holder;
    ASSERT_EQ(holder.Acquire("game"), InstanceLock::Result::Acquired);
    ASSERT_TRUE(holder.StartRaiseServer([&] { ++raised; return true; }));
    // Open the way to the socket, as a careless setup might.
    const std::string socketPath = InstanceLock::SocketPath("game");
    // With the file modes opened, the connection itself succeeds, so the refusal must come from
    // the server.
    chmod(folder_.c_str(), 0755);
    chmod(socketPath.c_str(), 0777);
    pid_t child = fork();
    if (child == 0) {
        // The group is changed first, because after setuid the process may no longer do so.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(2);
        }
        // _exit skips the destructors and exit handlers that the child inherited, which belong to
        // the parent's lock and test run.
        _exit(static_cast<int>(SendRaw(socketPath, "R")));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(RawResult::NoAnswer));  // connected, refused
    EXPECT_EQ(raised.load(), 0);
}

}  // namespace

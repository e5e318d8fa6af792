// Entry point of every test program: runs headless (no display, no sound card needed)
// unless the caller's environment says otherwise. With GM_TEST_SKIPPED_LOG set, every skipped
// case is added to that file as a line "program Suite.Case: reason" (CI lists them: a program
// run as one CTest test passes whatever it skipped).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class SkippedLog : public testing::EmptyTestEventListener {
public:
    SkippedLog(std::string path, std::string program) : m_path(std::move(path)), m_program(std::move(program)) {}

    void OnTestEnd(const testing::TestInfo& test) override {
        const testing::TestResult& result = *test.result();
        if (!result.Skipped()) return;
        std::string reason;
        for (int i = 0; i < result.total_part_count(); ++i) {
            const testing::TestPartResult& part = result.GetTestPartResult(i);
            if (part.skipped()) reason = part.message();
        }
        // GoogleTest's message is "Skipped", then the test's own words on the next line.
        if (reason.rfind("Skipped\n", 0) == 0) reason.erase(0, 8);
        for (char& c : reason) c = c == '\n' ? ' ' : c;
        Append(m_program + " " + test.test_suite_name() + "." + test.name() + ": " +
               (reason.empty() ? "(no reason given)" : reason) + "\n");
    }

private:
    // One write per line in append mode: programs running side by side do not mix their lines.
    void Append(const std::string& line) const {
        const int fd = open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) return;
        [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
        close(fd);
    }

    std::string m_path;
    std::string m_program;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("GM_HEADLESS", "1", 0);
    testing::InitGoogleTest(&argc, argv);
    const char* skippedLog = std::getenv("GM_TEST_SKIPPED_LOG");
    if (skippedLog != nullptr && *skippedLog != '\0') {
        testing::UnitTest::GetInstance()->listeners().Append(
            new SkippedLog(skippedLog, std::filesystem::path(argv[0]).filename().string()));
    }
    return RUN_ALL_TESTS();
}

#pragma once
// A program folder of the fuzz run's own, on a memory file system when there is one, for the
// parsers that read and write game paths. Removed when the process ends normally.
#include "platform/files/GamePath.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

class CFuzzFolder {
public:
    CFuzzFolder() {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string pattern = (base / "gm-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        m_path = pattern;
        platform::SetProgramFolder(m_path);
    }
    ~CFuzzFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    CFuzzFolder(const CFuzzFolder&) = delete;
    CFuzzFolder& operator=(const CFuzzFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    // Writes bytes to the file at a native path relative to the folder, creating its folders.
    void Write(const std::filesystem::path& relative, std::string_view bytes) const {
        std::filesystem::path path = m_path / relative;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::string Read(const std::filesystem::path& relative) const {
        std::ifstream in(m_path / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_path;
};

// The folder every target of a process shares (created on first use).
inline CFuzzFolder& FuzzFolder() {
    static CFuzzFolder folder;
    return folder;
}

// A finding: libFuzzer reports the abort with the input that caused it.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

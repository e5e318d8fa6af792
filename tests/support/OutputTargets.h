#pragma once
// A temporary folder holding the output targets a tool must refuse, or fail on without leaving
// anything: a device node, a named pipe and a full file system (the node and the file system
// only where the test runs as root; elsewhere their rows are skipped).
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/SpecialTargets.h"
#include "tests/support/TempFolder.h"

class COutputTargets {
public:
    struct Target {
        const char* kind;
        std::filesystem::path path;
        bool made;        // false: the row is skipped here
        const char* why;  // the reason the tool gives, or nullptr where it gives none
    };

    COutputTargets() : m_full(m_folder.Path() / "full") {
        ::mkfifo(Fifo().c_str(), 0600);
        m_node = MakeDeviceNode(Node());
    }

    const std::filesystem::path& Path() const { return m_folder.Path(); }
    std::filesystem::path Node() const { return Path() / "node"; }
    std::filesystem::path Fifo() const { return Path() / "fifo"; }

    std::vector<Target> Targets() const {
        return {{"a device node", Node(), m_node, "it is not a plain file"},
                {"a named pipe", Fifo(), true, "it is not a plain file"},
                {"a full file system", m_full.Path() / "out.bmp", m_full.IsMounted(), "the file system is full"}};
    }

    // Whether every target is as it was: the node a device, the pipe a pipe, and nothing on the
    // full file system but its filler.
    bool Untouched() const {
        struct stat info {};
        if (::lstat(Fifo().c_str(), &info) != 0 || !S_ISFIFO(info.st_mode)) return false;
        if (m_node && !IsDeviceNode(Node())) return false;
        if (!m_full.IsMounted()) return true;
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_full.Path())) ++count;
        return count == 1;
    }

private:
    CTempFolder m_folder;
    CFullFileSystem m_full;
    bool m_node = false;
};

// The number of lines of a tool's output.
inline size_t LineCount(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    return lines;
}
